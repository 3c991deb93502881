/*
 * Checks the path before any loader exists, then loads by handing the path and the board's index
 * to the runtime-bound Rv_InitConfigEx and passing its result to wrap.
 */
#include "rvlib/TczLoader.h"

#include "errors/AIKException.h"
#include "rvlib/AppletWrapper.h"
#include "rvlib/RvLibrary.h"

std::shared_ptr<AppletLoader> TczLoader::create(const std::string& path,
                                                const std::weak_ptr<BoardWrapper>& board) {
    // Refusing here means load never runs with a path that lacks ".TCZ".
    if (!pathContains(path, ".TCZ")) throw AIKException("Given path does not refer an tcz file!");
    return std::make_shared<TczLoader>(path, board);
}

TczLoader::TczLoader(std::string path, std::weak_ptr<BoardWrapper> board)
    : AppletLoader(std::move(path), std::move(board)) {}

std::shared_ptr<AppletWrapper> TczLoader::load() {
    return wrap(Rv_InitConfigEx(path().c_str(), static_cast<unsigned int>(boardIndex()), 0));
}
