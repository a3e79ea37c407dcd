#include "editor/EditorRenderJob.h"

#include "brand/BrandStore.h"
#include "core/AnnotationRenderer.h"
#include "core/Beautifier.h"
#include "core/StyleStore.h"
#include "editor/EditorDocument.h"
#include "editor/CancelFlag.h"
#include "platform/Memory.h"
#include "platform/ThreadPriority.h"

#include <QThreadPool>
#include <QtConcurrent>

#include <utility>

namespace {

// Rapid changes (a quality slider, several edits) within this time encode once.
constexpr std::chrono::milliseconds estimateDelay{250};

// A new task's cancel flag, cancelling the one it replaces.
std::shared_ptr<CancelFlag> replaceTask(std::shared_ptr<CancelFlag> &task) {
    if (task) task->cancel();
    task = std::make_shared<CancelFlag>();
    return task;
}

// The marked capture, beautified. A capture opened again from a lossy file is balanced by the content
// its exact pixels showed, and by the marks drawn beside it; a crop is balanced by its own pixels.
QImage beautifyMarked(EditorRenderers &renderers, const QImage &source, const QImage &marked, const BeautyStyle &style,
                      const std::optional<BrandLogo> &logo, const std::optional<QRect> &content) {
    std::optional<QRect> balance;
    if (content && marked.size() == source.size())
        balance =
            marked.cacheKey() == source.cacheKey() ? *content : Beautifier::markedContent(marked, source, *content);
    return renderers.beautify(marked, style, logo, balance);
}

} // namespace

EditorRenderJob::EditorRenderJob(EditorDocument &document, StyleStore &styles, EditorRenderers &renderers,
                                 QObject *parent)
    : QObject(parent), m_document(document), m_styles(styles), m_renderers(renderers) {
    m_cachesHeld = m_renderers.holdCaches();
    m_readerReady = m_renderers.keepReaderReady();
    connect(&m_document, &EditorDocument::contentChanged, this, &EditorRenderJob::rerender);
    rerender();
}

EditorRenderJob::~EditorRenderJob() {
    stopBackgroundWork();
    // The results and the beautifier's canvases are tens of megabytes whose unmapping would hold up
    // the frame after the next capture opens: they go on a worker, the canvases with the last editor.
    if (EditorThreads::isClosing()) return;
    EditorThreads::estimatePool().start([preview = std::move(m_preview), output = std::move(m_lastOutput),
                                         pixelated = std::move(m_pixelated), caches = std::move(m_cachesHeld)] {});
}

void EditorRenderJob::stopBackgroundWork() {
    m_stopped = true;
    m_readerReady.reset();
    for (const std::shared_ptr<CancelFlag> &task : {m_renderTask, m_estimateTask, m_packTask})
        if (task) task->cancel();
}

const QImage &EditorRenderJob::pixelatedImage() const {
    if (!m_pixelated) m_pixelated = AnnotationRenderer::pixelate(m_document.original());
    return *m_pixelated;
}

void EditorRenderJob::rerender() {
    // The render under way, if any, is superseded: it is dropped when it ends.
    replaceTask(m_renderTask);
    // One render at a time, the newest state next: two at once would halve each other's speed on a
    // busy or single core, and the newest would wait behind both. Nothing while nobody sees the
    // editor: ensurePreview renders then.
    if (!m_rendering && !m_released && !m_stopped) startRender();
}

void EditorRenderJob::startRender() {
    m_rendering = true;
    m_renderedLogo = BrandStore::shared().screenshotLogo();
    const std::shared_ptr<CancelFlag> flag = m_renderTask;
    // A packed capture is unpacked here, off the main thread, before its first render.
    const QImage &original = m_document.heldOriginal();
    const std::optional<QByteArray> packed = original.isNull() ? m_document.packedOriginal() : std::nullopt;
    struct Rendered {
        QImage result;
        QImage unpacked;
    };
    // Below the GUI thread: a render the GUI thread wakes is often put beside it on its processor. But
    // while nothing shows yet (an editor opening, or shown again), the user waits for it: at the
    // process's own priority, above encodings and reads nobody waits for.
    const bool awaited = m_preview.isNull();
    // Values only: later edits cannot reach a running render.
    QtConcurrent::run(awaited ? &EditorThreads::firstRenderPool() : &EditorThreads::renderPool(),
                      [flag, renderers = &m_renderers, original, packed, style = m_document.style(),
                       crop = m_document.crop(), annotations = m_document.annotations(), logo = m_renderedLogo,
                       content = m_document.knownContent(), awaited] {
        if (!awaited) platform::lowerCurrentThreadToBulkPriority();
        const QImage source = packed ? renderers->unpack(*packed) : original;
        // A superseded render is dropped anyway: skip what is left of its work.
        auto dropped = [&] { return flag->isCancelled() || EditorThreads::isClosing(); };
        QImage result;
        if (!dropped() && !(packed && source.isNull())) {
            const QImage annotated = renderers->annotate(source, crop, annotations);
            if (!dropped()) result = beautifyMarked(*renderers, source, annotated, style, logo, content);
        }
        return Rendered{result, packed ? source : QImage()};
    }).then(this, [this, flag](const Rendered &rendered) {
        if (!rendered.unpacked.isNull() && !m_released) m_document.adoptUnpacked(rendered.unpacked);
        renderEnded(*flag, rendered.result);
    });
}

void EditorRenderJob::pack() {
    const QImage &original = m_document.heldOriginal();
    if (original.isNull() || m_stopped) return;
    const std::shared_ptr<CancelFlag> flag = replaceTask(m_packTask);
    QtConcurrent::run(&EditorThreads::estimatePool(), [flag, renderers = &m_renderers, image = original]() mutable {
        platform::lowerCurrentThreadPriority();
        if (flag->isCancelled() || EditorThreads::isClosing()) return std::optional<QByteArray>();
        std::optional<QByteArray> bytes = renderers->pack(image);
        image = QImage(); // the pixels go with the main thread's copy, not after this task
        return bytes;
    }).then(this, [this, flag](const std::optional<QByteArray> &bytes) {
        if (flag->isCancelled() || !bytes || m_document.heldOriginal().isNull()) return;
        m_document.packOriginal(*bytes);
        platform::Memory::releaseFreeMemorySoon();
    });
}

void EditorRenderJob::renderEnded(const CancelFlag &flag, const QImage &result) {
    m_rendering = false;
    if (flag.isCancelled()) {
        // Again only for a newer state: the task was replaced, not stopped.
        const bool newer = m_renderTask.get() != &flag && !m_renderTask->isCancelled();
        if (newer && !m_released && !m_stopped) startRender();
        return;
    }
    if (!result.isNull()) publishRender(result);
}

void EditorRenderJob::publishRender(const QImage &result) {
    if (m_released) return; // nobody sees it: the next show renders again
    m_preview = result;
    emit previewChanged();
    if (result.size() != m_outputSize) {
        m_outputSize = result.size();
        emit outputSizeChanged();
    }
    m_lastOutput = result;
    updateEstimate();
}

void EditorRenderJob::refresh() {
    if (BrandStore::shared().screenshotLogo() != m_renderedLogo) rerender();
}

void EditorRenderJob::releaseCaches() {
    m_released = true;
    m_readerReady.reset();
    m_renderers.releaseCaches();
    m_pixelated.reset();
    if (m_estimateTask) m_estimateTask->cancel();
    pack();
    if (m_preview.isNull()) return;
    // The window's closing stays quick.
    EditorThreads::releaseOnWorker(std::exchange(m_preview, QImage()), std::exchange(m_lastOutput, QImage()));
    emit previewChanged();
}

void EditorRenderJob::ensurePreview() {
    m_released = false;
    if (!m_readerReady && !m_stopped) m_readerReady = m_renderers.keepReaderReady();
    if (m_packTask) m_packTask->cancel();
    if (m_preview.isNull() && !m_rendering) rerender();
}

void EditorRenderJob::updateEstimate() {
    if (m_lastOutput.isNull() || m_stopped) return;
    const ExportSettings settings = m_styles.exportSettings();
    const std::shared_ptr<CancelFlag> flag = replaceTask(m_estimateTask);
    struct Estimate {
        std::optional<qint64> bytes;
        QSize pixels;
        bool made = false;
    };
    QtConcurrent::run(&EditorThreads::estimatePool(), [flag, renderers = &m_renderers, image = m_lastOutput, settings] {
        platform::lowerCurrentThreadPriority();
        if (!flag->sleepFor(estimateDelay) || EditorThreads::isClosing()) return Estimate{};
        const QImage prepared = renderers->prepare(image, settings);
        const std::optional<QByteArray> bytes = renderers->encode(prepared, settings);
        return Estimate{bytes ? std::optional<qint64>(bytes->size()) : std::nullopt, prepared.size(), true};
    }).then(this, [this, flag](const Estimate &estimate) {
        if (!estimate.made || flag->isCancelled()) return;
        publishEstimate(estimate.bytes, estimate.pixels);
    });
}

void EditorRenderJob::publishEstimate(std::optional<qint64> bytes, QSize pixels) {
    if (bytes != m_estimatedBytes) {
        m_estimatedBytes = bytes;
        emit estimatedBytesChanged();
    }
    if (pixels != m_exportPixelSize) {
        m_exportPixelSize = pixels;
        emit exportPixelSizeChanged();
    }
}

QImage EditorRenderJob::finalImage(const std::optional<ExportSettings> &settings) const {
    const QImage &original = m_document.original();
    const QImage annotated = m_renderers.annotate(original, m_document.crop(), m_document.annotations());
    const QImage result = beautifyMarked(m_renderers, original, annotated, m_document.style(),
                                         BrandStore::shared().screenshotLogo(), m_document.knownContent());
    if (result.isNull()) return {};
    return m_renderers.prepare(result, settings.value_or(m_styles.exportSettings()));
}
