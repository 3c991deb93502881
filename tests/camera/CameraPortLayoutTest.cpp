// Camera ports are selected by their own camera port index, whatever the number of ports: port
// tables that are not 0 to n-1, for both connector kinds, against the simulated frame-grabber
// and camera libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "camera/CameraConnector.h"
#include "camera/EnxCameraConnector.h"
#include "camera/OcmCameraConnector.h"
#include "rvlib/BoardWrapper.h"
#include "sim/include/rvlib5.h"
#include "tests/camera/CameraTestBoards.h"
#include "tests/support/FailureText.h"
#include "tests/support/SimCameraRig.h"

namespace {

using vaxo::test::failureText;
using vaxo::test::SimCameraRig;

enum class Kind { GigE, GenICam };

constexpr std::int32_t kQueryFails = INT_MIN;

// The board's camera ports 0 to boardPorts-1 and the port table they give. The GigE kind files
// the ports the applet's camera port queries name (a failing query leaves its port out); the
// GenICam kind files the ports whose camera it can fetch, describe and connect.
struct Layout {
    const char* name;
    unsigned boardPorts;
    std::vector<std::int32_t> table;
    std::vector<unsigned> cameras;  // ports with a camera in the boards file
    // GigE: camera ports of the applet, and queries answered otherwise: {i, port or kQueryFails}.
    std::int32_t appletPorts;
    std::vector<std::pair<std::int32_t, std::int32_t>> queries;
    // GenICam: the port whose camera cannot be fetched, or -1.
    int unusableCamera;
};

const Layout kLayouts[] = {
    {"0", 1, {0}, {0}, 1, {}, -1},
    // No port 0: the GigE query for port 0 fails; the GenICam board has no camera there.
    {"1_2", 3, {1, 2}, {1, 2}, 3, {{0, kQueryFails}}, -1},
    // The GigE applet's second camera port is port 2.
    {"0_2", 3, {0, 2}, {0, 2}, 2, {{1, 2}}, -1},
    // Four ports, port 2 lost: its query fails (GigE), its camera cannot be fetched (GenICam).
    {"0_1_3", 4, {0, 1, 3}, {0, 1, 2, 3}, 4, {{2, kQueryFails}}, 2},
};

// Short names for the test listing (ctest names the cases with them).
void PrintTo(const Layout& layout, std::ostream* out) { *out << "ports " << layout.name; }
void PrintTo(Kind kind, std::ostream* out) { *out << (kind == Kind::GigE ? "GigE" : "GenICam"); }

std::string boardsFile(const Layout& layout) {
    auto board = [&](unsigned index, int type, bool withFault) {
        std::string cameras;
        for (unsigned port : layout.cameras) {
            if (!cameras.empty()) cameras += ", ";
            cameras += R"({"port": )" + std::to_string(port) + R"(, "name": "Cam )" +
                       std::to_string(port) + "\"";
            if (withFault && static_cast<int>(port) == layout.unusableCamera) {
                cameras += R"(, "fault": "cannotFetch")";
            }
            cameras += "}";
        }
        return R"({"index": )" + std::to_string(index) + R"(, "type": )" + std::to_string(type) +
               R"(, "name": "board )" + std::to_string(index) + R"(", "cameraPortCount": )" +
               std::to_string(layout.boardPorts) + R"(, "cameras": [)" + cameras + "]}";
    };
    return R"({"timestampFrequency": 1000000000, "boards": [)" + board(0, 2897, false) + ", " +
           board(1, 1873, true) + "]}";
}

class CameraPortLayoutTest : public ::testing::TestWithParam<std::tuple<Layout, Kind>> {
  protected:
    void SetUp() override {
        if (SimCameraRig::unusable()) GTEST_SKIP() << "the test executable lies below a bin/lib";
        SimCameraRig::Options options;
        options.boards = boardsFile(layout());
        rig = std::make_unique<SimCameraRig>(options);
        const std::string applet = R"({"processes": [{"cameraPorts": )" +
                                   std::to_string(layout().appletPorts) +
                                   R"(, "dmas": [{"width": 64, "height": 8}]}]})";
        board = rig->loadBoard(gige() ? 0 : 1, applet);
        for (const auto& query : layout().queries) {
            if (query.second == kQueryFails) {
                rig->failParameterRead(RV_CAM_PORT, 0, query.first, RV_ERR_INVALID_PARAMETER);
            } else {
                rig->answerParameterRead(RV_CAM_PORT, 0, query.first, query.second);
            }
        }
        if (gige()) {
            connector = EnxCameraConnector::create();
        } else {
            connector = OcmCameraConnector::create();
        }
        connector->setBoard(board);
        connector->setApplet(board->applet());
    }
    void TearDown() override {
        connector.reset();
        board.reset();
        rig.reset();
    }

    const Layout& layout() const { return std::get<0>(GetParam()); }
    bool gige() const { return std::get<1>(GetParam()) == Kind::GigE; }
    bool inTable(std::int32_t port) const {
        const auto& table = layout().table;
        return std::find(table.begin(), table.end(), port) != table.end();
    }
    bool cameraConnected(unsigned port) const {
        return gige() ? rig->enxCamera(0, port, 0).connected != 0
                      : rig->ocmCamera(1, port, 0).connected != 0;
    }
    const FeatureContainer& features() const { return *connector->features(); }
    std::string read(const std::string& name) const {
        return vaxo::test::readFeature(features(), name);
    }
    void write(const std::string& name, const std::string& text) const {
        vaxo::test::writeFeature(features(), name, text);
    }
    void execute(const std::string& name) const { vaxo::test::executeFeature(features(), name); }

    std::unique_ptr<SimCameraRig> rig;
    std::shared_ptr<BoardWrapper> board;
    std::shared_ptr<CameraConnector> connector;
};

// Initialise and "Detect" never fail over a missing port: without port 0 the state falls back to
// PortsFound and the host picks a port. Every port of the table is selected by its own index and
// its camera is the connected one; a port that is not in the table is refused and changes nothing.
TEST_P(CameraPortLayoutTest, EveryPortIsSelectedByItsOwnIndex) {
    const Layout& ports = layout();
    const bool portZero = inTable(0);
    const std::string count = std::to_string(ports.table.size());

    using State = CameraConnector::State;
    execute("InitializeCameraConnector");
    if (gige()) {
        // The GigE ports exist from initialise on, before any camera is found.
        const State initialized = portZero ? State::PortSelected : State::PortsFound;
        EXPECT_EQ(connector->state(), static_cast<std::uint32_t>(initialized));
        EXPECT_EQ(read("PortCount"), count);
    } else {
        EXPECT_EQ(connector->state(), static_cast<std::uint32_t>(State::NoPorts));
    }

    execute("Detect");
    const State detected = portZero ? State::CameraConnected : State::PortsFound;
    EXPECT_EQ(connector->state(), static_cast<std::uint32_t>(detected));
    EXPECT_EQ(read("PortCount"), count);
    EXPECT_EQ(read("PortIndex"), "0");
    if (!portZero) {
        // Nothing that addresses a port or a camera until the host picks a port.
        EXPECT_EQ(vaxo::test::availableFeatures(features()),
                  "CloseCameraConnector Detect PortIndex PortCount");
    }
    if (gige()) {
        // One discovery per port searched: the ports of the table, and only those.
        EXPECT_EQ(rig->enxCallCount("Enx_discoverCameras"),
                  static_cast<std::int64_t>(ports.table.size()));
    }
    for (unsigned port : ports.cameras) {
        EXPECT_EQ(cameraConnected(port), inTable(static_cast<std::int32_t>(port))) << port;
    }

    // Ports of the board that are not in the table, one before and one beyond the board's.
    std::vector<std::int32_t> missing = {-1, static_cast<std::int32_t>(ports.boardPorts)};
    for (std::int32_t port = 0; port < static_cast<std::int32_t>(ports.boardPorts); ++port) {
        if (!inTable(port)) missing.push_back(port);
    }
    const std::uint32_t before = connector->state();
    for (std::int32_t port : missing) {
        SCOPED_TRACE("missing port " + std::to_string(port));
        EXPECT_EQ(failureText([&] { write("PortIndex", std::to_string(port)); }),
                  "AIKException: Feature could not be written. (Selected port is not available.)");
        EXPECT_EQ(read("PortIndex"), "0");
        EXPECT_EQ(connector->state(), before);
    }

    for (std::int32_t port : ports.table) {
        SCOPED_TRACE("port " + std::to_string(port));
        write("PortIndex", std::to_string(port));
        EXPECT_EQ(read("PortIndex"), std::to_string(port));
        EXPECT_EQ(connector->state(), static_cast<std::uint32_t>(State::CameraConnected));
        EXPECT_EQ(read("CameraCount"), "1");
        EXPECT_EQ(read("CameraName"), "Cam " + std::to_string(port));
        EXPECT_TRUE(cameraConnected(static_cast<unsigned>(port)));
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Layout, Kind>>& info) {
    const bool gige = std::get<1>(info.param) == Kind::GigE;
    return std::string(gige ? "GigE" : "GenICam") + "_Ports_" + std::get<0>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Layouts, CameraPortLayoutTest,
                         ::testing::Combine(::testing::ValuesIn(kLayouts),
                                            ::testing::Values(Kind::GigE, Kind::GenICam)),
                         caseName);

}  // namespace
