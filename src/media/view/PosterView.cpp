/*
 * A Qt Quick item that shows one poster. Each setter that changes an input ends in request(),
 * which gives up the poster under way, clears the picture and asks loadPoster() for a new one;
 * finished() takes the result back on the item's thread. The picture reaches the scene graph in
 * updatePaintNode(), with m_imageChanged telling it when a new texture is needed. Nothing is
 * loaded before componentComplete(), so a declaration with several properties makes one request
 * and not one for each.
 */
#include "media/view/PosterView.h"

#include "media/view/PosterCache.h"

#include <QQuickWindow>
#include <QSGImageNode>

namespace tarnwick::media {

PosterView::PosterView(QQuickItem *parent)
    : QQuickItem(parent), m_cacheFolder(PosterCache::defaultFolder())
{
    setFlag(ItemHasContents);
}

PosterView::~PosterView()
{
    // The request holds its own share of the flag, so the pool can still read it once this item is
    // gone.
    if (m_dropped)
        m_dropped->store(true);
}

void PosterView::setChapters(const QStringList &chapters)
{
    if (m_chapters == chapters)
        return;
    m_chapters = chapters;
    Q_EMIT chaptersChanged();
    request();
}

void PosterView::setTime(const MediaTime &time)
{
    // Exactly: another timescale is another cache entry.
    if (m_time.value == time.value && m_time.timescale == time.timescale &&
        m_time.flags == time.flags)
        return;
    m_time = time;
    Q_EMIT timeChanged();
    request();
}

void PosterView::setCacheFolder(const QString &folder)
{
    if (m_cacheFolder == folder)
        return;
    m_cacheFolder = folder;
    Q_EMIT cacheFolderChanged();
    request();
}

void PosterView::setColourClip(Clip *clip)
{
    if (m_colourClip == clip)
        return;
    disconnect(m_colourFollows);
    m_colourClip = clip;
    // Compared first, because a request clears the picture: a signal that leaves the correction
    // equal must not make the poster flicker.
    const auto follow = [this] {
        const colour::Correction now =
            m_colourClip ? m_colourClip->colourCorrection() : colour::Correction{};
        if (now == m_correction)
            return;
        m_correction = now;
        request();
    };
    if (clip)
        m_colourFollows = connect(clip, &Clip::colourCorrectionChanged, this, follow);
    Q_EMIT colourClipChanged();
    // The signal tells only of later changes, so the correction the clip has now is taken here.
    follow();
}

void PosterView::componentComplete()
{
    QQuickItem::componentComplete();
    request();
}

void PosterView::request()
{
    // Once every property of the declaration is set.
    if (!isComponentComplete())
        return;
    if (m_dropped)
        m_dropped->store(true);
    // Deleting the watcher ends its connection, so a late result of the old request cannot replace
    // a newer one.
    m_watcher.reset();
    if (!m_image.isNull()) {
        m_image = {};
        m_imageChanged = true;
        update();
    }
    if (m_chapters.isEmpty()) {
        setStatus(Status::Missing);
        return;
    }
    PosterRequest request;
    request.chapters = m_chapters;
    request.at = m_time;
    request.cacheFolder = m_cacheFolder;
    request.box = kBox;
    request.correction = m_correction;
    // Shared before the request is moved away below; raising it later reaches the copy the pool
    // holds.
    m_dropped = request.dropped;
    m_watcher = std::make_unique<QFutureWatcher<PosterResult>>();
    // Connected before setFuture(), so that a future which finishes at once is not missed.
    connect(m_watcher.get(), &QFutureWatcherBase::finished, this, &PosterView::finished);
    setStatus(Status::Loading);
    m_watcher->setFuture(loadPoster(std::move(request)));
}

void PosterView::finished()
{
    if (!m_watcher || m_watcher->future().resultCount() == 0)
        return;
    const PosterResult result = m_watcher->result();
    switch (result.outcome) {
    case PosterResult::Outcome::Ready:
        m_image = result.image;
        m_imageChanged = true;
        update();
        setStatus(Status::Ready);
        break;
    case PosterResult::Outcome::Missing:
        setStatus(Status::Missing);
        break;
    case PosterResult::Outcome::Failed:
        setStatus(Status::Failed);
        break;
    case PosterResult::Outcome::Dropped:
        break;
    }
}

void PosterView::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

// Runs on the render thread while the item's thread is blocked, which is why m_image and
// m_imageChanged need no lock.
QSGNode *PosterView::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    if (m_image.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        // A new node has no texture. After the item was without a size, the image may be unchanged
        // and still has to be uploaded again.
        m_imageChanged = true;
    }
    if (m_imageChanged) {
        node->setTexture(window()->createTextureFromImage(m_image));
        m_imageChanged = false;
    }
    // Cropped to the item's shape around the centre.
    const QSizeF image = m_image.size();
    // The larger ratio covers the item. A 320x180 image in a 160x160 item gives max(0.5, 0.89), so
    // 180x180 of the image is shown, starting at x = 70.
    const double scale = std::max(width() / image.width(), height() / image.height());
    const QSizeF shown(width() / scale, height() / scale);
    node->setSourceRect(
        QRectF(QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2),
               shown));
    node->setRect(boundingRect());
    return node;
}

} // namespace tarnwick::media
