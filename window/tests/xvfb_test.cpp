// The real program on its own X server: it shows its window with the designed colours, and
// ends with status 0 when the window is closed.
#include "x_session.h"

#include <QColor>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace balohraf::testing {
namespace {

using namespace std::chrono_literals;

const QColor kYellow(255, 255, 0), kBlack(0, 0, 0);

class XvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "Xvfb did not start";
        program = std::make_unique<ProgramWindow>(server, BALOHRAF_PROGRAM);
        ASSERT_TRUE(program->WaitUntilShown(20s)) << "no window painted";
    }

    XServer server;
    std::unique_ptr<ProgramWindow> program;
};

TEST_F(XvfbTest, ShowsTheWindowAndEndsWithStatusZeroWhenClosed) {
    const QImage screen = program->Screenshot();
    ASSERT_FALSE(screen.isNull());
    EXPECT_EQ(program->ClientPixel(screen, {4, 4}), kYellow);
    EXPECT_EQ(program->ClientPixel(screen, {350, 205}), kYellow);
    EXPECT_EQ(program->ClientPixel(screen, {600, 460}), kYellow);
    EXPECT_EQ(program->ClientPixel(screen, {184 + 18, 32 + 10}), kBlack);   // Edit2
    EXPECT_EQ(program->ClientPixel(screen, {584 + 18, 32 + 10}), kBlack);   // Edit12
    EXPECT_EQ(program->ClientPixel(screen, {504 + 100, 352 + 10}), kBlack); // Edit36
    EXPECT_TRUE(program->WaitForIcon(5s));

    EXPECT_EQ(program->CloseAndWait(10s), std::optional<int>(0));
}

} // namespace
} // namespace balohraf::testing

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
