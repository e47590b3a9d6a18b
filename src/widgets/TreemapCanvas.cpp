#include "TreemapCanvas.h"

#include "platform/Workers.h"
#include "translation/translation.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThreadPool>
#include <QToolTip>
#include <condition_variable>
#include <mutex>
#include <utility>

// A build on the pool. The worker posts the adoption to the canvas before it
// says it is done, so a canvas that waits for `Done` outlives the posting, and a
// canvas destroyed after it drops the posted call with its other events.
struct TTreemapCanvas::TPoolBuild
{
    quint64 Number = 0; // of this canvas's builds, from 1
    std::unique_ptr<ILayoutBuild> Build;
    std::function<void()> Hook;
    std::exception_ptr Error;
    std::mutex Lock;
    std::condition_variable Changed;
    bool Done = false;

    void Wait()
    {
        std::unique_lock lock(Lock);
        Changed.wait(lock, [this] { return Done; });
    }
};

TTreemapCanvas::TTreemapCanvas(QWidget *parent) : QWidget(parent)
{
    // The buffer covers every pixel: no background erase before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setToolTip(QString());
}

TTreemapCanvas::~TTreemapCanvas()
{
    AbandonBuild();
}

void TTreemapCanvas::SetBehaviour(ICanvasBehaviour *behaviour)
{
    AbandonBuild();
    FBehaviour = behaviour;
    Rebuild();
}

void TTreemapCanvas::Invalidate()
{
    FDirty = true;
    update();
}

void TTreemapCanvas::Rebuild()
{
    if (width() <= 0 || height() <= 0)
        return;
    if (FBuilding) {
        FRebuildPending = true;
        return;
    }
    ClearHover();
    FLayoutSize = QSize();
    if (FBehaviour && FBehaviour->HasData()) {
        FLayoutSize = size();
        const std::unique_ptr<ILayoutBuild> build =
            FBehaviour->StartBuild(TRect{0, 0, width(), height()});
        if (FBuildHook)
            FBuildHook();
        build->Run();
        build->Adopt();
    }
    Built();
}

void TTreemapCanvas::StartRebuild()
{
    if (!FPool) {
        Rebuild();
        return;
    }
    if (width() <= 0 || height() <= 0)
        return;
    if (FBuilding) {
        FRebuildPending = true;
        return;
    }
    ClearHover();
    FLayoutSize = QSize();
    if (!FBehaviour || !FBehaviour->HasData()) {
        Built();
        return;
    }
    FLayoutSize = size();
    auto job = std::make_shared<TPoolBuild>();
    job->Number = ++FPoolBuilds;
    job->Build = FBehaviour->StartBuild(TRect{0, 0, width(), height()});
    job->Hook = FBuildHook;
    FPoolBuild = job;
    FBuilding = true;
    // At a lower priority: the window's messages would wait otherwise.
    qs::platform::StartOnWorker(*FPool, [this, job] {
        try {
            if (job->Hook)
                job->Hook();
            job->Build->Run();
        } catch (...) {
            job->Error = std::current_exception();
        }
        // By name and number: the call carries nothing this thread wrote.
        QMetaObject::invokeMethod(this, "AdoptPoolBuild", Qt::QueuedConnection,
                                  Q_ARG(quint64, job->Number));
        const std::lock_guard guard(job->Lock);
        job->Done = true;
        job->Changed.notify_all();
    });
}

void TTreemapCanvas::AdoptPoolBuild(quint64 number)
{
    if (!FPoolBuild || FPoolBuild->Number != number)
        return; // abandoned
    const std::shared_ptr<TPoolBuild> job = std::move(FPoolBuild);
    // The worker marks the build done just after this call was posted. Waiting
    // for the mark under the build's lock orders the layout before what is read
    // here in a way ThreadSanitizer sees (it cannot see Qt's event queue).
    job->Wait();
    FBuilding = false;
    if (job->Error) {
        FBuildError = job->Error;
        FRebuildPending = false;
        FLayoutSize = QSize();
        FWhenBuilt.clear();
        Invalidate();
        return;
    }
    job->Build->Adopt();
    Built();
}

void TTreemapCanvas::AbandonBuild()
{
    if (!FPoolBuild)
        return;
    FPoolBuild->Wait();
    FPoolBuild.reset();
    FBuilding = false;
    FRebuildPending = false;
    FLayoutSize = QSize();
    FWhenBuilt.clear();
}

std::exception_ptr TTreemapCanvas::TakeBuildError()
{
    return std::exchange(FBuildError, nullptr);
}

void TTreemapCanvas::Built()
{
    Invalidate();
    // The size changed while the layout was built: the queued input waits for
    // that layout too.
    if (FRebuildPending) {
        FRebuildPending = false;
        if (FPool)
            StartRebuild();
        else
            Rebuild();
        return;
    }
    std::vector<std::function<void()>> queued;
    queued.swap(FWhenBuilt);
    for (const std::function<void()> &action : queued)
        action();
}

void TTreemapCanvas::WhenBuilt(std::function<void()> action)
{
    if (FBuilding)
        FWhenBuilt.push_back(std::move(action));
    else
        action();
}

void TTreemapCanvas::ClearHover()
{
    FHover = nullptr;
    if (FBehaviour)
        FBehaviour->HoverChanged(nullptr);
}

void TTreemapCanvas::DrawNoVisualization(QPainter &painter, const QRect &rect,
                                         const QPalette &palette)
{
    painter.save();
    QFont font = painter.font();
    font.setPointSize(20);
    painter.setFont(font);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(palette.color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine,
                     Translate(u"Visualization not available"));
    painter.restore();
}

void TTreemapCanvas::paintEvent(QPaintEvent *)
{
    if (Closing() || width() < 1 || height() < 1)
        return;
    if (FBuilding) {
        // The layout is being built on another thread: the old picture stays.
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.drawImage(0, 0, FBuf);
        return;
    }
    const QSize size = this->size() * devicePixelRatio();
    if (FBuf.size() != size) {
        FBuf = QImage(size, QImage::Format_RGB32);
        FBuf.setDevicePixelRatio(devicePixelRatio());
        FDirty = true;
    }
    if (FDirty) {
        // The last drawImage may still share the buffer; detach it first so the
        // layouts can write its pixels directly instead of going through the painter.
        FBuf.bits();
        QPainter painter(&FBuf);
        if (FBehaviour && FBehaviour->HasData()) {
            FBehaviour->Paint(painter);
        } else {
            painter.fillRect(rect(), palette().window());
            DrawNoVisualization(painter, rect(), palette());
        }
        FDirty = false;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, FBuf);
}

void TTreemapCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout shown, or being built, already has this size.
    if (Closing() || size() == FLayoutSize)
        return;
    StartRebuild();
}

void TTreemapCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!FBehaviour || Closing() || FBuilding)
        return;
    const QPoint pos = event->position().toPoint();
    const void *hit = FBehaviour->HitTest(FromQPoint(pos));
    if (hit == FHover)
        return;
    FHover = hit;
    FBehaviour->HoverChanged(hit);
    const QString text = hit ? FBehaviour->ToolTipText(hit) : QString();
    setToolTip(text);
    // Shown at once, without the usual hover delay.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), FittedToolTip(text, screen()), this);
}

QString TTreemapCanvas::FittedToolTip(const QString &text, const QScreen *screen)
{
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    const int width = qMax(200, screenWidth / 2);
    const QFontMetrics metrics(QToolTip::font());
    QStringList lines;
    for (const QString &line : text.split(u'\n'))
        lines.append(metrics.elidedText(line, Qt::ElideMiddle, width).toHtmlEscaped());
    return QStringLiteral("<p style=\"white-space:pre\">") + lines.join(QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

bool TTreemapCanvas::event(QEvent *event)
{
    // The tooltip shows once, when the pointer reaches an item; Qt's own request
    // after its hover delay would show it again once its time-out hid it.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QWidget::event(event);
}

void TTreemapCanvas::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only the shown mode's canvas keeps its picture (several megabytes on a
    // large screen); a canvas shown again paints its layout anew.
    FBuf = QImage();
    FDirty = true;
}

void TTreemapCanvas::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    QToolTip::hideText();
    // Coming back onto the same item shows its tooltip again.
    if (FBehaviour && !Closing())
        ClearHover();
}

void TTreemapCanvas::mousePressEvent(QMouseEvent *event)
{
    if (!FBehaviour || Closing() || FBuilding || !FBehaviour->HasData())
        return;
    // Any button selects; over no item the selection is kept.
    if (const void *hit = FBehaviour->HitTest(FromQPoint(event->position().toPoint())))
        FBehaviour->Click(hit, event->modifiers());
}

void TTreemapCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only the left button's double-click acts (reveals or opens the item).
    if (event->button() == Qt::LeftButton && FBehaviour && !Closing() && !FBuilding)
        FBehaviour->DoubleClick(FromQPoint(event->position().toPoint()));
}
