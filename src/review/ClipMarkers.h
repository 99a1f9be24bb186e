#pragma once

#include "model/Clip.h"
#include "model/Marker.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tarnwick::review {

// A clip's markers in time order (role "marker"), kept current as markers come, go and move;
// markers at the same time keep the order they have in the clip's collection. Rows move
// rather than being made again, so a note being typed keeps its field.
class ClipMarkers : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the clip detail")
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY sortedChanged FINAL)

public:
    enum Role { MarkerRole = Qt::UserRole + 1 };

    explicit ClipMarkers(Clip *clip = nullptr, QObject *parent = nullptr);

    void setClip(Clip *clip);
    QList<Marker *> sorted() const { return m_sorted; }
    bool isEmpty() const { return m_sorted.isEmpty(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    // The order or the set changed.
    void sortedChanged();
    // A marker's time changed, also when the order stays.
    void timesChanged();

private:
    void watch();
    void resort();

    QPointer<Clip> m_clip;
    QList<Marker *> m_sorted;
    QList<QMetaObject::Connection> m_watches;
    QMetaObject::Connection m_clipWatch;
};

// The markers sorted by time, stable for equal times.
QList<Marker *> sortedByTime(QList<Marker *> markers);

} // namespace tarnwick::review
