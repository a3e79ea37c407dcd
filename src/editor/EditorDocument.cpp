/*
 * Holds the capture's pixels or, once packed, their compressed bytes, and the edited style, marks
 * and crop. Each assign method takes a snapshot before changing its part; recordChange or pushUndo
 * turns that snapshot into an undo entry unless a restore or an interaction is running. Commands
 * go through applyOutsideGesture, which ends text entry and queues changes during a drag for
 * runDeferred. Undo and redo move snapshots between the two stacks, and restore assigns all three
 * parts with m_restoring set so that no new entry is recorded.
 */
#include "editor/EditorDocument.h"

#include "editor/EditorRenderers.h"

// The size and cache key are taken now, so they stay known while the pixels are packed away.
EditorDocument::EditorDocument(const QImage &image, const QString &sourcePath, const std::optional<QRect> &content,
                               const BeautyStyle &style, EditorRenderers *renderers, QObject *parent)
    : QObject(parent), m_original(image), m_imageSize(image.size()), m_originalKey(image.cacheKey()),
      m_renderers(renderers), m_sourcePath(sourcePath), m_knownContent(content), m_style(style) {}

EditorDocument::~EditorDocument() {
    // The capture is tens of megabytes whose unmapping would hold up the frame after the next capture
    // opens: it goes on a worker.
    if (EditorThreads::isClosing()) return;
    // The lambda takes the pixels and bytes by move and does nothing; they are freed when the pool
    // destroys it. While the editor is closing, they are freed here instead.
    EditorThreads::estimatePool().start([original = std::move(m_original), packed = std::move(m_packed)] {});
}

// --- The capture -----------------------------------------------------------------------------------------

const QImage &EditorDocument::original() const {
    // Unpacks only when pixels are missing, bytes are held and renderers exist; otherwise a null
    // image is returned.
    if (m_original.isNull() && m_packed && m_renderers) adoptUnpacked(m_renderers->unpack(*m_packed));
    return m_original;
}

// Size and cache key stay as they were.
void EditorDocument::packOriginal(const QByteArray &bytes) {
    m_packed = bytes;
    m_original = QImage();
}

void EditorDocument::adoptUnpacked(const QImage &image) const {
    // Pixels already held win, and a null image is ignored, so the packed bytes stay.
    if (!m_original.isNull() || image.isNull()) return;
    m_original = image;
    m_packed.reset();
}

// --- State ---------------------------------------------------------------------------------------------------

void EditorDocument::setStyle(const BeautyStyle &style) {
    applyOutsideGesture([this, style] { assignStyle(style); });
}

void EditorDocument::assignStyle(const BeautyStyle &style) {
    if (style == m_style) return;
    const Snapshot before = snapshot();
    m_style = style;
    // During restore no entry is pushed, and contentChanged is left to restore, which emits it
    // once after all three parts.
    if (!m_restoring) pushUndo(before);
    emit styleChanged();
    if (!m_restoring) emit contentChanged();
}

void EditorDocument::assignAnnotations(const QList<Annotation> &annotations) {
    if (annotations == m_annotations) return;
    const Snapshot before = snapshot();
    m_annotations = annotations;
    recordChange(before);
    emit annotationsChanged();
}

void EditorDocument::setCrop(const std::optional<QRectF> &crop) { assignCrop(crop); }

void EditorDocument::assignCrop(const std::optional<QRectF> &crop) {
    if (crop == m_crop) return;
    const Snapshot before = snapshot();
    m_crop = crop;
    // A generic drag that changes the crop becomes a crop gesture, so setTool ends it with
    // finishCrop.
    if (m_interacting && m_gesture == Gesture::other) m_gesture = Gesture::cropping;
    recordChange(before);
    emit cropChanged();
}

void EditorDocument::removeCrop() {
    applyOutsideGesture([this] { assignCrop(std::nullopt); });
}

void EditorDocument::recordChange(const Snapshot &before) {
    // During an interaction no entry is made here: the whole gesture forms one step.
    if (m_restoring || m_interacting) return;
    pushUndo(before);
    emit contentChanged();
}

void EditorDocument::setTool(EditorTool tool) {
    if (tool == m_tool) return;
    m_tool = tool;
    finishTextEditing();
    // The drag in progress ends as a release would end it.
    if (m_gesture == Gesture::drawing && m_drawingID) finishAnnotation(*m_drawingID);
    else if (m_gesture == Gesture::cropping) finishCrop();
    else endInteraction();
    // Selection is cleared after the gesture ends, so finishing a drawn mark cannot leave it
    // selected.
    if (tool == EditorTool::preview || tool == EditorTool::crop) setSelectedID(std::nullopt);
    emit toolChanged();
}

void EditorDocument::setSelectedID(const std::optional<QUuid> &id) {
    if (id == m_selectedID) return;
    m_selectedID = id;
    emit selectedIDChanged();
}

void EditorDocument::assignEditingTextID(const std::optional<QUuid> &id) {
    if (id == m_editingTextID) return;
    m_editingTextID = id;
    emit editingTextIDChanged();
}

std::optional<Annotation> EditorDocument::selectedAnnotation() const {
    if (!m_selectedID) return std::nullopt;
    // The selected id may name a mark already gone, which gives none.
    const qsizetype i = indexOf(*m_selectedID);
    if (i < 0) return std::nullopt;
    return m_annotations[i];
}

// --- Changes from outside the gesture -------------------------------------------------------------------------

void EditorDocument::applyOutsideGesture(std::function<void()> change) {
    finishTextEditing();
    // Queued changes run in the order they arrived.
    if (m_interacting) m_deferred.append(std::move(change));
    else change();
}

void EditorDocument::runDeferred() {
    // Each waiting change is its own step; one of them may not start another gesture, but be safe.
    while (!m_deferred.isEmpty() && !m_interacting) m_deferred.takeFirst()();
}

// --- History ----------------------------------------------------------------------------------------------------

void EditorDocument::announceHistory(std::pair<bool, bool> before) {
    if (before != std::pair{canUndo(), canRedo()}) emit historyChanged();
}

void EditorDocument::trimUndo() {
    while (m_undoStack.size() > maxUndo) m_undoStack.removeFirst();
}

void EditorDocument::pushUndo(const Snapshot &s) {
    const std::pair<bool, bool> before{canUndo(), canRedo()};
    m_undoStack.append(s);
    trimUndo();
    // A new step makes the redo history unreachable.
    m_redoStack.clear();
    announceHistory(before);
}

void EditorDocument::restore(const Snapshot &s) {
    m_restoring = true;
    assignStyle(s.style);
    assignAnnotations(s.annotations);
    assignCrop(s.crop);
    m_restoring = false;
    // Undo may remove the selected mark; its selection goes with it.
    if (m_selectedID && indexOf(*m_selectedID) < 0) setSelectedID(std::nullopt);
    emit contentChanged();
}

void EditorDocument::undo() {
    applyOutsideGesture([this] {
        if (m_undoStack.isEmpty()) return;
        const std::pair<bool, bool> before{canUndo(), canRedo()};
        const Snapshot s = m_undoStack.takeLast();
        m_redoStack.append(snapshot());
        // Announced before restore, which changes no stacks while m_restoring is set.
        announceHistory(before);
        restore(s);
    });
}

void EditorDocument::redo() {
    applyOutsideGesture([this] {
        if (m_redoStack.isEmpty()) return;
        const std::pair<bool, bool> before{canUndo(), canRedo()};
        const Snapshot s = m_redoStack.takeLast();
        m_undoStack.append(snapshot());
        // The undo stack grows here, so it is bounded again.
        trimUndo();
        announceHistory(before);
        restore(s);
    });
}
