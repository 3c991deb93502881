#pragma once
// A connector of either kind on its simulated board, driven as the host drives it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "camera/CameraConnector.h"
#include "rvlib/BoardWrapper.h"
#include "tests/camera/CameraTestBoards.h"
#include "tests/support/FailureText.h"
#include "tests/support/SimCameraRig.h"

namespace vaxo::test {

template <typename Connector>
class CameraConnectorFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        if (SimCameraRig::unusable()) {
            GTEST_SKIP() << "the test executable lies below a bin/lib folder";
        }
        SimCameraRig::Options options;
        options.boards = cameraBoards();
        options.dispatcher = withDispatcher;
        rig = std::make_unique<SimCameraRig>(options);
    }
    void TearDown() override {
        connector.reset();
        board.reset();
        rig.reset();
    }
    // The connector of the board with the applet loaded, initialised and after one "Detect".
    void connectCameras(unsigned boardIndex, const char* applet) {
        board = rig->loadBoard(boardIndex, applet);
        connector = Connector::create();
        connector->setBoard(board);
        connector->setApplet(board->applet());
        execute("InitializeCameraConnector");
        execute("Detect");
    }

  public:
    // Also used by helpers that run a table of cases on the fixture.
    const FeatureContainer& features() const { return *connector->features(); }
    std::string read(const std::string& name) const { return readFeature(features(), name); }
    void write(const std::string& name, const std::string& text) const {
        writeFeature(features(), name, text);
    }
    void execute(const std::string& name) const { executeFeature(features(), name); }

  protected:
    bool withDispatcher = false;
    std::unique_ptr<SimCameraRig> rig;
    std::shared_ptr<BoardWrapper> board;
    std::shared_ptr<Connector> connector;
};

}  // namespace vaxo::test
