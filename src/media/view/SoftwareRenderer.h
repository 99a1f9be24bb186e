#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <atomic>
#include <memory>

namespace tarnwick::media {

class Player;
class RenderContext;

// Renders a player's frames into memory on this thread, without a window: for checks of
// what is on screen and for measurements. The player must render video
// (VideoOutput::Render); it starts loading once this exists.
class SoftwareRenderer : public QObject {
    Q_OBJECT

public:
    explicit SoftwareRenderer(Player *player, QSize size = QSize(64, 36),
                              QObject *parent = nullptr);
    ~SoftwareRenderer() override;

    bool isValid() const { return m_context != nullptr; }
    QString errorString() const { return m_error; }
    QImage lastFrame() const { return m_lastFrame; }
    int frameCount() const { return m_frameCount; }

Q_SIGNALS:
    void frameRendered(const QImage &frame);

private:
    void renderFrame();

    QPointer<Player> m_player;
    QSize m_size;
    std::unique_ptr<RenderContext> m_context;
    std::atomic<bool> m_renderQueued{false};
    QString m_error;
    QImage m_lastFrame;
    int m_frameCount = 0;
};

} // namespace tarnwick::media
