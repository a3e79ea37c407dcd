/*
 * Builds the model for one open capture: shared renderers first, then the document (given style,
 * or the store's default), then a render job that reads it; also dates the capture and produces
 * the final image.
 */
#include "editor/EditorModel.h"

#include "core/CaptureFileName.h"
#include "core/StyleStore.h"
#include "platform/Clock.h"

#include <QFileInfo>

// The document takes the renderers' address, so the member order declared in the header must keep
// m_renderers before m_document.
EditorModel::EditorModel(const QImage &image, const QString &sourcePath, const std::optional<BeautyStyle> &style,
                         StyleStore &styles, const std::optional<QRect> &content, QObject *parent)
    : QObject(parent), m_styles(styles), m_renderers(EditorRenderers::shared()),
      m_document(image, sourcePath, content, style.value_or(styles.defaultStyle()), &m_renderers),
      m_render(m_document, styles, m_renderers), m_openedAt(platform::Clock::shared().now()) {}

EditorModel::~EditorModel() = default;

QDateTime EditorModel::takenAt() const {
    // A time read from the capture's file name wins; other names fall back to when the editor
    // opened.
    if (const std::optional<QDateTime> named = CaptureFileName::timeOf(QFileInfo(m_document.sourcePath()).fileName()))
        return *named;
    return m_openedAt;
}

void EditorModel::close() {
    if (onClose) onClose();
}

QImage EditorModel::finalImage(const std::optional<ExportSettings> &settings) {
    // Committing typed text first puts it into the exported image.
    m_document.finishTextEditing();
    return m_render.finalImage(settings);
}
