/*
 * Asks the frame-grabber library about one board by its index: its type code, its short name and
 * its information text. Type and name failures throw, while a failed information query gives an
 * empty string. The destructor drops the applet explicitly.
 */
#include "rvlib/BoardWrapper.h"

#include <stdexcept>

#include "rvlib/AppletWrapper.h"
#include "rvlib/RvLibrary.h"

namespace {
constexpr int kNoBoard = -1;
constexpr int kShortName = 1;
constexpr unsigned int kInformationLength = 255;
}  // namespace

std::shared_ptr<BoardWrapper> BoardWrapper::create(std::int32_t boardIndex) {
    return std::make_shared<BoardWrapper>(boardIndex);
}

BoardWrapper::BoardWrapper(std::int32_t boardIndex)
    : features_(std::make_shared<FeatureContainer>()), boardIndex_(boardIndex) {}

BoardWrapper::~BoardWrapper() { applet_.reset(); }

void BoardWrapper::appletAttached() {}

std::int32_t BoardWrapper::boardType() const {
    const int type = Rv_getBoardType(boardIndex_);
    if (type == kNoBoard) throw std::runtime_error("Cannot detect board type");
    return type;
}

std::string BoardWrapper::boardName() const {
    // The type is read afresh on each call, so this fails with boardType's error when the library
    // reports no board.
    const std::int32_t type = boardType();
    const char* name = Rv_getBoardNameByType(type, kShortName);
    if (name == nullptr) {
        // A null name from the library becomes a runtime_error that includes the type code.
        throw std::runtime_error("The frame-grabber library has no name for board type " +
                                 std::to_string(type) + ".");
    }
    return name;
}

std::string BoardWrapper::boardInformation() const {
    // One byte more than the library may fill, so the text always ends.
    char text[kInformationLength + 1] = {};
    // The library is told it has 255 bytes while text holds 256, so the last byte stays zero. A
    // failed query yields an empty string, not an exception.
    unsigned int length = kInformationLength;
    if (Rv_getSystemInformation(nullptr, RV_INFO_BOARD_INFORMATION, 0, boardIndex_, text,
                                &length) != 0) {
        return std::string();
    }
    return std::string(text);
}
