/*
 * Makes the loader for applet container files. create accepts a path only when its upper-case form
 * contains "BSX". load passes that path and the board's current index to Rv_InitEx and lets wrap
 * build the AppletWrapper or throw the library's error.
 */
#include "rvlib/BsxLoader.h"

#include "errors/AIKException.h"
#include "rvlib/AppletWrapper.h"
#include "rvlib/RvLibrary.h"

std::shared_ptr<AppletLoader> BsxLoader::create(const std::string& path,
                                                const std::weak_ptr<BoardWrapper>& board) {
    if (!pathContains(path, "BSX")) throw AIKException("Path does not refer to a bsx file!");
    return std::make_shared<BsxLoader>(path, board);
}

BsxLoader::BsxLoader(std::string path, std::weak_ptr<BoardWrapper> board)
    : AppletLoader(std::move(path), std::move(board)) {}

std::shared_ptr<AppletWrapper> BsxLoader::load() {
    // The board index is read at load time, so a board that has gone since create makes load fail.
    return wrap(Rv_InitEx(path().c_str(), static_cast<unsigned int>(boardIndex()), 0));
}
