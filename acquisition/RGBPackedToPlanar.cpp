#include "acquisition/RGBPackedToPlanar.h"

#include "acquisition/PlanarConversion.h"

template <typename Channel>
void RGBPackedToPlanar<Channel>::transform(unsigned char* destination,
                                           std::weak_ptr<Buffer> buffer) {
    const std::shared_ptr<Buffer> live = lockBuffer(buffer);
    rgb8PackedToPlanar(live->data, live->size, destination);
}

template class RGBPackedToPlanar<unsigned char>;
