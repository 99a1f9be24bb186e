#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tarnwick::importing {

class SourceScanner;

// The days a scan found, one row each, oldest first, with their texts as the locale writes
// them: the complete date, the number of clips, the cameras that recorded and the footage
// size. Recordings of an unset
// camera clock come last, in a row of their own ("Camera clock not set", their files' count
// and size).
class RecordingDayListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the import screen's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role {
        DateRole = Qt::UserRole + 1,
        DateTextRole,
        SizeTextRole,
        ClipCountTextRole,
        ClockUnsetRole,
        CamerasTextRole
    };

    explicit RecordingDayListModel(SourceScanner *scanner, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    // The row of a day (any time within it), -1 when it is not listed.
    Q_INVOKABLE int indexOf(const QDateTime &day) const;
    Q_INVOKABLE QDateTime dateAt(int row) const;
    // The row of the unset clock's recordings, -1 when there is none.
    Q_INVOKABLE int unsetClockRow() const;

Q_SIGNALS:
    void countChanged();

private:
    struct Row {
        QDateTime day;
        QString dateText;
        QString sizeText; // empty when the scan has no size for the day
        QString clipCountText;
        bool clockUnset = false;
        QString camerasText;
    };
    void rebuild();

    QPointer<SourceScanner> m_scanner;
    QList<Row> m_rows;
};

} // namespace tarnwick::importing
