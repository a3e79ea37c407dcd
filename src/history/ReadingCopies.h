#pragma once

#include <QImage>
#include <QString>

#include <atomic>

// Lossless copies of the captures kept in a lossy format (HEIC), for the text reader. The reader
// knows a line it has read before by its exact pixels; a lossy coding changes a few pixels of nearly
// every line whenever anything on the screen changed, so a capture read from its HEIC file would have
// every line read again. A copy (a PNG, lightly deflated) lives in a private folder of the
// cache until its capture has been read, and at most `mostKept` wait at once (beyond them a capture is
// read from its file). Any thread.
class ReadingCopies {
public:
    static constexpr int mostKept = 16;

    // `folder` is ours alone: the copies an earlier run left there go now. An empty path keeps none.
    explicit ReadingCopies(QString folder);

    // Writes `image` as the copy of `capture`; the copy's path, or an empty one when none was written.
    QString write(const QString &capture, const QImage &image);
    // The copy has been read, or its capture has gone.
    void remove(const QString &copy);

    int keptCount() const { return m_kept.load(); }

private:
    QString m_folder;
    std::atomic<int> m_kept{0};
};
