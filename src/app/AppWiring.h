#pragma once

#include "core/BeautyStyle.h"
#include "platform/ReadingJournal.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// The one place where what the stores and services announce becomes navigation. They know no window:
// the capture road, the quick panel and the recents store ask for the editor, the recents store reports
// files written and removed, the tutorial store reports a finished recording; this connects each to the
// router and the main-window controller. Main thread only.
namespace AppWiring {

// Makes the connections, creating the shared stores they need. Called once at start-up; later calls
// change nothing.
void connectAll();

// Opening a capture in the editor is always these two steps, in this order: the router opens it, then
// the main window shows the editor page. `content`: what the balance found on the capture's exact
// pixels, for one read back from a lossy file (EditorModel).
void openInEditor(const QImage &image, const QString &sourcePath, const std::optional<BeautyStyle> &style,
                  const std::optional<QRect> &content = std::nullopt);

// Tells the user once, in a notice that asks nothing, of the files the start set aside because reading
// them ended the last run (platform::ReadingJournal), once `context`'s thread turns its event loop;
// nothing when there are none, or when `context` is gone by then.
void tellSetAside(const QList<platform::ReadingJournal::SetAside> &files, QObject *context);

} // namespace AppWiring
