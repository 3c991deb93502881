/*
 * Forwards each copy to the planar kernel chosen for this processor.
 */
#include "acquisition/RGBPackedToPlanar.h"

#include "acquisition/PlanarConversion.h"

template <typename Channel>
void RGBPackedToPlanar<Channel>::copy(unsigned char* destination, const Buffer& buffer) {
    rgb8PackedToPlanar(buffer.data, buffer.size, destination);
}

// Instantiates the one-byte version that the header declares extern.
template class RGBPackedToPlanar<unsigned char>;
