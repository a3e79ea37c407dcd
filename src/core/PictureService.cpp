#include "core/PictureService.h"

#include "core/ThumbnailFolder.h"
#include "platform/ImageFile.h"
#include "platform/ThreadPriority.h"

#include <QCoreApplication>
#include <QPromise>
#include <QRect>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

namespace {

qint64 costOf(const QImage &image) { return std::max(PictureService::pictureKiB, qint64(image.sizeInBytes() / 1024)); }

// Whole pictures (someone opened or copied a capture) rank above every reduced one.
constexpr qint64 kUrgentRank = qint64(1) << 60;

} // namespace

struct PictureService::Queue {
    std::mutex mutex;
    std::map<qint64, std::function<void()>> waiting;

    // The highest-ranked decoding, taken out; none when another turn already took it.
    std::function<void()> takeHighest() {
        const std::lock_guard lock(mutex);
        if (waiting.empty()) return {};
        const auto highest = std::prev(waiting.end());
        std::function<void()> task = std::move(highest->second);
        waiting.erase(highest);
        return task;
    }
    // The decoding at `rank`, taken out; none when a thread took it already.
    std::function<void()> take(qint64 rank) {
        const std::lock_guard lock(mutex);
        const auto found = waiting.find(rank);
        if (found == waiting.end()) return {};
        std::function<void()> task = std::move(found->second);
        waiting.erase(found);
        return task;
    }
};

PictureService &PictureService::shared() {
    // Made on the main thread at first use, where its pictures finish, and kept as long as the process.
    // Its pool is drained as the application object goes, before it takes down the thread pool that
    // Qt's own image work uses: after that, a picture still being scaled would crash.
    static PictureService *service = [] {
        auto *made = new PictureService;
        qAddPostRoutine([] {
            shared().m_pool.clear();
            shared().m_pool.waitForDone();
        });
        return made;
    }();
    return *service;
}

int PictureService::defaultThreadCount() { return std::max(2, QThread::idealThreadCount() - 1); }

PictureService::PictureService(int threads, Reader reader, qint64 cacheKiB, QObject *parent)
    : QObject(parent), m_reader(std::move(reader)), m_cache(cacheKiB), m_queue(std::make_shared<Queue>()) {
    m_pool.setObjectName(QStringLiteral("Pictures"));
    m_pool.setMaxThreadCount(std::max(1, threads));
    m_pool.setExpiryTimeout(5000); // gone a moment after the last picture
}

PictureService::~PictureService() {
    m_pool.clear();
    m_pool.waitForDone();
}

QFuture<QImage> PictureService::picture(const QString &path, QSize box, Fit fit,
                                        std::shared_ptr<ThumbnailFolder> folder, QSize shown) {
    const Key key{path, box, fit, shown};
    if (const QImage *kept = m_cache.object(key)) return QtFuture::makeReadyFuture(*kept);
    if (const auto pending = m_pending.find(key); pending != m_pending.end()) {
        ++pending->askers;
        return pending->future;
    }

    const quint64 token = ++m_lastToken;
    // Registered before the decoding starts: its continuation finds it there.
    auto abandoned = std::make_shared<std::atomic_bool>(false);
    m_pending.insert(key, {{}, token, 1, abandoned});
    QFuture<QImage> result = decode(
        [reader = m_reader, key, folder = std::move(folder)] {
            // A picture the folder keeps is read at this thread's priority; the capture itself is decoded
            // below the GUI thread, from then on as long as this thread lives.
            const auto decodeCapture = [&] {
                platform::lowerCurrentThreadToBulkPriority();
                return reader(key.path, key.box, key.fit);
            };
            const QImage picture = folder ? folder->fetch(key.path, key.box, decodeCapture) : decodeCapture();
            return key.shown.isEmpty() ? picture : scaledTo(picture, key.shown);
        },
        abandoned,
        [this, key, token](QFuture<QImage> decoded) {
            return decoded.then(this, [this, key, token](const QImage &image) {
                const auto pending = m_pending.constFind(key);
                if (pending == m_pending.cend() || pending->token != token) return image; // forgotten meanwhile
                m_pending.erase(pending);
                if (!image.isNull()) m_cache.insert(key, new QImage(image), costOf(image));
                return image;
            });
        },
        key);
    if (const auto pending = m_pending.find(key); pending != m_pending.end() && pending->token == token)
        pending->future = result;
    return result;
}

void PictureService::prepare(const QString &path, QSize box, Fit fit, std::shared_ptr<ThumbnailFolder> folder) {
    if (!folder || box.isEmpty()) return;
    // Below every request, the oldest first.
    enqueue(
        [reader = m_reader, path, box, fit, folder = std::move(folder)] {
            platform::lowerCurrentThreadToBulkPriority();
            // Most often kept already: written with its capture.
            if (!folder->holds(path, box)) folder->fetch(path, box, [&] { return reader(path, box, fit); });
        },
        -++m_lastPrepared, {});
}

QFuture<QImage> PictureService::whole(const QString &path, const Follow &follow) {
    return decode(
        [path] {
            platform::lowerCurrentThreadToBulkPriority();
            return platform::ImageFile::read(path);
        },
        std::make_shared<std::atomic_bool>(false), follow, {}, true);
}

QFuture<QImage> PictureService::decode(std::function<QImage()> read, std::shared_ptr<std::atomic_bool> abandoned,
                                       const Follow &follow, const std::optional<Key> &key, bool urgent) {
    auto promise = std::make_shared<QPromise<QImage>>();
    promise->start();
    // A continuation with a context, attached to a future already finished, would run right here.
    const QFuture<QImage> decoded = follow ? follow(promise->future()) : promise->future();
    std::function<void()> task = [promise, abandoned = std::move(abandoned), decodedCount = m_decoded,
                                  read = std::move(read)] {
        QImage image;
        if (!abandoned->load()) {
            ++*decodedCount;
            image = read();
        }
        promise->addResult(std::move(image));
        promise->finish();
    };
    if (urgent) enqueue(std::move(task), kUrgentRank + ++m_lastRank, key);
    else if (m_batches > 0) m_held.append({std::move(task), key});
    else enqueue(std::move(task), ++m_lastRank, key);
    return decoded;
}

void PictureService::enqueue(std::function<void()> task, qint64 rank, const std::optional<Key> &key, bool turn) {
    {
        const std::lock_guard lock(m_queue->mutex);
        m_queue->waiting.emplace(rank, std::move(task));
    }
    if (key) {
        if (const auto pending = m_pending.find(*key); pending != m_pending.end()) pending->rank = rank;
    }
    // Each turn runs whichever decoding ranks highest when a thread takes it. The pool holds at least as
    // many turns as decodings wait: one hurried along keeps the turn it had, unless a batch held it
    // meanwhile (then a turn is left over, which finds the next decoding or nothing).
    if (turn) {
        m_pool.start([queue = m_queue] {
            if (const std::function<void()> next = queue->takeHighest()) next();
        });
    }
}

void PictureService::hurry(const QString &path, QSize box, Fit fit, QSize shown) {
    const Key key{path, box, fit, shown};
    const auto pending = m_pending.find(key);
    if (pending == m_pending.end()) return;
    std::function<void()> task;
    bool turn = false; // whether it left a turn of its own behind it
    if (pending->rank == 0) {
        // Held by the batch: it moves to the batch's end.
        const auto held = std::find_if(m_held.begin(), m_held.end(), [&key](const Held &h) { return h.key == key; });
        if (held == m_held.end()) return;
        task = std::move(held->task);
        m_held.erase(held);
    } else {
        task = m_queue->take(pending->rank);
        if (!task) return; // decoding already
        pending->rank = 0;
        turn = true;
    }
    if (m_batches > 0) m_held.append({std::move(task), key});
    else enqueue(std::move(task), ++m_lastRank, key, !turn);
}

PictureService::Batch::Batch(PictureService &service) : m_service(service) { ++service.m_batches; }

PictureService::Batch::~Batch() {
    if (--m_service.m_batches == 0) m_service.startHeld();
}

void PictureService::startHeld() {
    QList<Held> held = std::exchange(m_held, {});
    qint64 rank = (m_lastRank += held.size());
    for (Held &each : held) enqueue(std::move(each.task), rank--, each.key);
}

void PictureService::release(const QString &path, QSize box, Fit fit, QSize shown) {
    const auto pending = m_pending.find(Key{path, box, fit, shown});
    if (pending == m_pending.end() || --pending->askers > 0) return;
    pending->abandoned->store(true);
    m_pending.erase(pending); // a later request decodes afresh
}

void PictureService::forget(const QString &path) {
    for (const Key &key : m_cache.keys())
        if (key.path == path) m_cache.remove(key);
    m_pending.removeIf([&path](QHash<Key, Pending>::iterator pending) { return pending.key().path == path; });
}

bool PictureService::isKept(const QString &path, QSize box, Fit fit, QSize shown) const {
    return m_cache.contains(Key{path, box, fit, shown});
}

QImage PictureService::read(const QString &path, QSize box, Fit fit) {
    if (box.isEmpty()) return {};
    // Decoded at reduced size: never the whole picture when a thumbnail is all that is shown.
    if (fit == Fit::cover) return cover(platform::ImageFile::readThumbnail(path, box), box);
    return platform::ImageFile::readScaled(path, box);
}

QImage PictureService::inside(const QImage &image, QSize box) {
    if (image.isNull() || box.isEmpty()) return {};
    const QSize fitted = platform::ImageFile::fittedSize(image.size(), box);
    return fitted == image.size() ? image : image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage PictureService::scaledTo(const QImage &image, QSize shown) {
    if (image.isNull() || shown.isEmpty()) return {};
    const QSize fitted = image.size().scaled(shown, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return fitted == image.size() ? image : image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage PictureService::cover(const QImage &image, QSize box) {
    if (image.isNull() || box.isEmpty()) return {};
    box = box.boundedTo(image.size());
    const double scale =
        std::min(1.0, std::max(double(box.width()) / image.width(), double(box.height()) / image.height()));
    const QSize scaled(std::max(1, int(std::round(scale * image.width()))),
                       std::max(1, int(std::round(scale * image.height()))));
    const QImage covering =
        scaled == image.size() ? image : image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QRect cut(QPoint(), box.boundedTo(covering.size()));
    cut.moveCenter(covering.rect().center());
    return covering.copy(cut).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
