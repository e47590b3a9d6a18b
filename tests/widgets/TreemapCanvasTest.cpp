// The treemap canvas on its own, with a canvas behaviour that records what it is
// asked: layouts built on a worker, input queued while a build runs, resizes
// caught up with, and a size shown again building nothing.
#include "widgets/TreemapCanvas.h"

#include <QPainter>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// A mode that records its builds (where each was filled and when it was adopted)
// and paints one colour.
class RecordingBehaviour : public ICanvasBehaviour
{
public:
    bool HasData() const override { return true; }
    std::unique_ptr<ILayoutBuild> StartBuild(const TRect &rect) override
    {
        class Build : public ILayoutBuild
        {
        public:
            Build(RecordingBehaviour &mode, const TRect &rect) : FMode(mode), FRect(rect) {}
            void Run() override { FMode.builds.push_back(FRect); }
            void Adopt() override
            {
                FMode.events.append(QStringLiteral("adopt %1").arg(FRect.Width()));
            }

        private:
            RecordingBehaviour &FMode;
            TRect FRect;
        };
        return std::make_unique<Build>(*this, rect);
    }
    void Paint(QPainter &painter) const override { painter.fillRect(0, 0, 4000, 4000, Qt::red); }
    const void *HitTest(TPoint) const override { return this; }
    QString ToolTipText(const void *) const override { return "tip"; }
    void Click(const void *, Qt::KeyboardModifiers) override { ++clicks; }
    std::vector<TRect> builds;
    QStringList events;
    int clicks = 0;
};

} // namespace

TEST(TreemapCanvas, ABuildOnAWorkerKeepsTheMouseAwayQueuesInputAndCatchesUpWithAResize)
{
    TTreemapCanvas canvas;
    canvas.resize(200, 100);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    RecordingBehaviour mode;
    canvas.SetBehaviour(&mode);
    mode.builds.erase(mode.builds.begin(), mode.builds.end() - 1);
    ASSERT_EQ(mode.builds.size(), 1u);
    EXPECT_EQ(mode.builds.back(), (TRect{0, 0, 200, 100}));
    mode.events.clear();

    // The first build on the pool waits on its worker until the messages below
    // have arrived.
    QThreadPool pool;
    canvas.SetBuildPool(&pool);
    std::mutex lock;
    std::condition_variable changed;
    bool release = false;
    canvas.SetBuildHook([&] {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return release; });
    });
    canvas.StartRebuild();
    EXPECT_TRUE(canvas.IsBuilding());
    canvas.resize(300, 150);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(5, 5));
    canvas.WhenBuilt([&] { mode.events.append("input"); });
    {
        const std::lock_guard guard(lock);
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas.IsBuilding(); }, 5000));
    EXPECT_EQ(mode.clicks, 0);
    // The resize during the build was laid out once the build had ended; the
    // input waited for the layout of the new size.
    ASSERT_EQ(mode.builds.size(), 3u);
    EXPECT_EQ(mode.builds.back(), (TRect{0, 0, 300, 150}));
    EXPECT_EQ(mode.events, QStringList({"adopt 200", "adopt 300", "input"}));
    // The adopted layout is painted at the new size.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas.IsDirty(); }, 5000));
    EXPECT_EQ(canvas.Buffer().size(), QSize(300, 150));
    EXPECT_EQ(canvas.Buffer().pixelColor(150, 75), QColor(Qt::red));

    // Without a build, input runs at once.
    canvas.SetBuildPool(nullptr);
    canvas.SetBuildHook(nullptr);
    canvas.WhenBuilt([&] { mode.events.append("now"); });
    EXPECT_EQ(mode.events.back(), "now");
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(mode.clicks, 1);
}

TEST(TreemapCanvas, WithAPoolAResizeBuildsOnAWorkerAndTheSameSizeBuildsNothing)
{
    TTreemapCanvas canvas;
    canvas.resize(200, 100);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    RecordingBehaviour mode;
    canvas.SetBehaviour(&mode);
    QThreadPool pool;
    canvas.SetBuildPool(&pool);
    const size_t before = mode.builds.size();

    std::atomic<bool> onWorker{false};
    canvas.SetBuildHook(
        [&] { onWorker = QThread::currentThread() != QCoreApplication::instance()->thread(); });
    // The resize returns before the layout is built; the canvas then adopts it.
    canvas.resize(300, 150);
    EXPECT_TRUE(canvas.IsBuilding());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas.IsBuilding(); }, 5000));
    EXPECT_TRUE(onWorker);
    ASSERT_EQ(mode.builds.size(), before + 1);
    EXPECT_EQ(mode.builds.back(), (TRect{0, 0, 300, 150}));
    EXPECT_EQ(mode.events.back(), "adopt 300");

    // Shown again at the size it was built for: nothing is built.
    canvas.hide();
    canvas.resize(300, 150);
    canvas.show();
    QTest::qWait(20);
    EXPECT_EQ(mode.builds.size(), before + 1);

    // A build abandoned before it is adopted is never adopted.
    canvas.resize(400, 200);
    canvas.AbandonBuild();
    QTest::qWait(20);
    EXPECT_FALSE(canvas.IsBuilding());
    EXPECT_EQ(mode.events.back(), "adopt 300");
    canvas.SetBehaviour(nullptr);
}
