/*
 * Mirrors the show's play log in rows_, a copy the view reads through rowCount() and data(). The
 * constructor takes the first copy; from then on showChanged drives refresh(), which compares the
 * copy with the store's log and turns the difference into row removals and insertions, or into a
 * reset. data() formats on each request, so rows hold raw entries and no text.
 */
#include "shell/panels/PlayLogModel.h"

#include <QDateTime>
#include <QLocale>

#include "shell/theme/TimeText.h"
#include "store/document/ShowDocument.h"

namespace qv {

PlayLogModel::PlayLogModel(const ShowDocument& document, QObject* parent)
    : QAbstractListModel(parent), document_(document) {
    rows_ = document_.show().log;
    connect(&document_, &ShowDocument::showChanged, this, &PlayLogModel::refresh);
}

int PlayLogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QString PlayLogModel::timeText(const Date& when) {
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The long style ends with the time zone; the log shows the time of day only.
    format.remove(QLatin1Char('t'));
    // Taking out the zone letter leaves its separating space behind: "HH:mm:ss t" becomes
    // "HH:mm:ss " and is trimmed to "HH:mm:ss".
    format = format.trimmed();
    const auto t = QDateTime::fromMSecsSinceEpoch(qint64(when.secondsSince1970 * 1000)).time();
    return locale.toString(t, format);
}

QString PlayLogModel::placeText(const PlayLogEntry& e) {
    return QStringLiteral("[") + QString::fromStdString(e.groupLetter) + QLatin1Char('/') +
           QString::fromStdString(e.pageName) + QLatin1Char(']');
}

QVariant PlayLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const PlayLogEntry& e = rows_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return QString::fromStdString(e.title);
    case TimeRole: return timeText(e.timestamp);
    case PlaceRole: return placeText(e);
    case DurationRole: return QString::fromStdString(formatTime(e.duration));
    default: return {};
    }
}

void PlayLogModel::refresh() {
    const auto& log = document_.show().log;
    // showChanged also arrives for changes that leave the log as it was; these must not disturb
    // the view.
    if (log == rows_) return;
    // New fires come in at the top: find where the old first row now sits.
    std::size_t added = 0;
    if (!rows_.empty()) {
        while (added < log.size() && log[added].id != rows_.front().id)
            ++added;
    }
    // The rest of the log after the new entries must equal the start of rows_, entry by entry. A
    // tail longer than rows_ fails too, since std::equal compares lengths, so a reset covers every
    // case but a plain prepend.
    const bool prepend = !rows_.empty() && added < log.size() &&
                         std::equal(log.begin() + std::ptrdiff_t(added), log.end(), rows_.begin(),
                                    rows_.begin() + std::ptrdiff_t(std::min(rows_.size(), log.size() - added)));
    if (!prepend) {
        beginResetModel();
        rows_ = log;
        endResetModel();
        return;
    }
    // With rows c, b, a and a new log d, c, b, added is 1 and kept is 2: row 2 is removed, then d
    // goes in as row 0. Each change of rows_ stays inside its own begin/end pair, as views
    // require.
    const std::size_t kept = log.size() - added;
    if (kept < rows_.size()) {
        beginRemoveRows({}, int(kept), int(rows_.size()) - 1);
        rows_.resize(kept);
        endRemoveRows();
    }
    if (added > 0) {
        beginInsertRows({}, 0, int(added) - 1);
        rows_.insert(rows_.begin(), log.begin(), log.begin() + std::ptrdiff_t(added));
        endInsertRows();
    }
}

} // namespace qv
