// A shown main window driven as a user drives a scan: choose "Path:", type the
// folder, press Scan and wait until the window is idle again. Message boxes are
// answered by a watcher that keeps their texts; a gate holds the scan task where
// a test wants it.
#pragma once

#include "FrameFixture.h"
#include "ModalWatcher.h"
#include "TempTree.h"
#include "window/ScanTask.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// Holds the scan task at its `blockAt`-th hook call until `Open`.
class TaskGate
{
public:
    explicit TaskGate(int blockAt) : FBlockAt(blockAt) {}
    void Hook()
    {
        const int call = ++FCalls;
        if (call != FBlockAt)
            return;
        std::unique_lock lock(FLock);
        FHeld = true;
        FChanged.notify_all();
        FChanged.wait_for(lock, std::chrono::seconds(10), [this] { return FOpen; });
    }
    bool Held()
    {
        const std::lock_guard guard(FLock);
        return FHeld;
    }
    void Open()
    {
        const std::lock_guard guard(FLock);
        FOpen = true;
        FChanged.notify_all();
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    std::atomic<int> FCalls{0};
    int FBlockAt;
    bool FHeld = false;
    bool FOpen = false;
};

class ScanFixture : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        Start();
        // The default pattern leaves nothing out of these trees.
        frame->chPattern->setChecked(false);
    }

    void TearDown() override
    {
        if (gate)
            gate->Open();
        FrameFixture::TearDown();
        // The gate outlives every task that may still call it.
        EXPECT_TRUE(QTest::qWaitFor([] { return TScanTask::Running() == 0; }, 10000));
    }

    void TypePath(const QString &path)
    {
        QTest::mouseClick(frame->rbCustomPath, Qt::LeftButton);
        QLineEdit *edit = frame->cmbCustomPath->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, path);
    }
    void PressScan() { QTest::mouseClick(frame->btnScan, Qt::LeftButton); }
    void PressStop() { QTest::mouseClick(frame->btnStop, Qt::LeftButton); }
    bool Idle() const { return frame->btnScan->isEnabled() && !frame->btnStop->isEnabled(); }
    // Waits until the scan and the result pipeline have ended.
    bool WaitIdle(int timeoutMs = 15000)
    {
        return QTest::qWaitFor([this] { return Idle(); }, timeoutMs);
    }
    void ScanFolder(const QString &path)
    {
        TypePath(path);
        PressScan();
        ASSERT_TRUE(WaitIdle());
    }
    // Makes the gate that holds the task at its `blockAt`-th hook call.
    void HoldTaskAt(int blockAt)
    {
        gate = std::make_unique<TaskGate>(blockAt);
        frame->SetScanProgressHook([g = gate.get()] { g->Hook(); });
    }
    bool WaitHeld()
    {
        return QTest::qWaitFor([this] { return gate->Held(); }, 10000);
    }
    QString Status() const { return frame->lblStatus->text(); }
    bool Marquee() const { return frame->pb->minimum() == 0 && frame->pb->maximum() == 0; }

    ModalWatcher boxes;
    std::unique_ptr<TaskGate> gate;
};
