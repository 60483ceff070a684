/*
 * Paints the rows of the file list and drives their spinners. FileListItem draws each record in
 * layers: a hover or focus panel, then either a cached icon box or a spinner for a loading record,
 * then FileListItemMiddle's date, shortened name and optional hash progress bar, centred
 * vertically as one block. FileListView owns one delegate and a looping animation whose value
 * becomes that delegate's spinner phase. The animation runs only while the view is visible and
 * some record is loading. The view can also fix its height to fit its rows, and it fetches loading
 * records again when the app resumes.
 */
#include "views/components/file_list/file_list_item.h"

#include "models/file_type.h"
#include "platform/app_lifecycle.h"
#include "platform/fire_and_forget.h"
#include "platform/ui/icon_provider.h"
#include "platform/ui/theme.h"
#include "services/file_service.h"
#include "utils/exceptions.h"
#include "views/components/rounded_panel.h"
#include "views/components/spinner.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStaticText>

namespace vandrel {

namespace {

constexpr int kPadding = theme::kGap;
// The icon inside the box is inset 9 pixels on each side, so it is 22 pixels square.
constexpr int kIconBox = 40;
constexpr int kProgressHeight = 4;
// How many laid-out lines each look keeps: many screens of rows.
constexpr int kLaidOutLines = 2000;

// A line laid out once in its font and kept, so that a scroll shapes only the rows it brings in.
void drawLine(QPainter& painter, QCache<QString, QStaticText>& laidOut, const QPoint& at, const QString& text)
{
    // The cache is keyed by the text alone and the text is laid out in whatever font is current,
    // which is why dates and names use separate caches.
    QStaticText* line = laidOut.object(text);
    if (!line) {
        line = new QStaticText(text);
        line->setTextFormat(Qt::PlainText);
        // QCache owns the inserted object and may evict older entries. line stays usable because
        // nothing else is inserted before it is drawn.
        laidOut.insert(text, line);
    }
    painter.drawStaticText(at, *line);
}

// The box behind a type icon with the icon in it, drawn once for each icon and scale.
QPixmap iconBoxPixmap(const QString& icon, qreal scale)
{
    // The scale is part of the key, so the same icon drawn at ratio 1 and at ratio 2 gets two
    // separate pixmaps.
    const QString key = QStringLiteral("file-row-icon:%1@%2").arg(icon).arg(scale);
    QPixmap box;
    if (QPixmapCache::find(key, &box)) return box;
    // The pixmap holds scale times as many device pixels but, once its pixel ratio is set, paints
    // at 40 by 40 logical pixels.
    box = QPixmap(QSize(kIconBox, kIconBox) * scale);
    box.setDevicePixelRatio(scale);
    box.fill(Qt::transparent);
    QPainter p(&box);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::color(kBlackberryBackgroundColor));
    p.drawRoundedRect(QRect(0, 0, kIconBox, kIconBox), 10, 10);
    paintAsset(p, QRectF(9, 9, kIconBox - 18, kIconBox - 18), icon, theme::color(kRiceTextColor));
    p.end();
    QPixmapCache::insert(key, box);
    return box;
}

} // namespace

QString fileTypeIconPath(const QString& fullpath)
{
    switch (identifyFileType(baseName(fullpath))) {
    case FileType::Audio:
        return QStringLiteral("assets/icons/audioSmall.png");
    case FileType::Image:
        return QStringLiteral("assets/icons/imageSmall.png");
    case FileType::Video:
        return QStringLiteral("assets/icons/videoSmallIcon.png");
    case FileType::File:
        break;
    }
    return QStringLiteral("assets/icons/fileSmall.png");
}

std::optional<QString> FileListItemMiddle::dateLine(const IpfsFile& file)
{
    if (isIpfsFileHashing(file)) return QStringLiteral("Pending");
    try {
        const std::optional<QDateTime> date = getDateFromIpfsFile(file);
        if (!date) return std::nullopt;
        // Every paint of a row asks for its date: each time is turned into local text once.
        static QCache<qint64, QString> shown(kLaidOutLines);
        const qint64 at = date->toMSecsSinceEpoch();
        if (const QString* known = shown.object(at)) return *known;
        const QString text = date->toLocalTime().toString(QStringLiteral("M/d/yyyy"));
        shown.insert(at, new QString(text));
        return text;
    } catch (const RangeError&) {
        return std::nullopt; // a time no calendar can show: the row goes without its date
    }
}

void FileListItemMiddle::paint(QPainter& painter, const QRect& rect, const IpfsFile& file,
                               std::optional<double> progress)
{
    const std::optional<QString> date = dateLine(file);
    const theme::TextLook dateLook = theme::caption().coloured(theme::hintColor());
    const theme::TextLook nameLook = theme::body().weighted(QFont::Medium);
    const QFontMetrics dateMetrics(dateLook.font());
    const QFontMetrics nameMetrics(nameLook.font());
    const int gap = 3;
    // This is the height of the block to centre. With both a date and progress it is the name
    // height, plus the date height and 3, plus 4 for the bar and 6 for its gaps.
    int height = nameMetrics.height();
    if (date) height += dateMetrics.height() + gap;
    if (progress) height += kProgressHeight + 2 * gap;
    int y = rect.top() + (rect.height() - height) / 2;

    static QCache<QString, QStaticText> dates(kLaidOutLines);
    static QCache<QString, QStaticText> names(kLaidOutLines);
    // A name elided to one width is kept with that width.
    static QCache<QString, QString> elided(kLaidOutLines);
    if (date) {
        painter.setFont(dateLook.font());
        painter.setPen(dateLook.color);
        drawLine(painter, dates, QPoint(rect.left(), y), *date);
        y += dateMetrics.height() + gap;
    }
    painter.setFont(nameLook.font());
    painter.setPen(nameLook.color);
    // Joining the width and the full path means a resize shortens the name again, and two files
    // with the same base name in different folders get separate entries.
    const QString elidedKey = QString::number(rect.width()) + u'/' + file.fullpath();
    QString* name = elided.object(elidedKey);
    if (!name) {
        name = new QString(nameMetrics.elidedText(baseName(file.fullpath()), Qt::ElideRight, rect.width()));
        elided.insert(elidedKey, name);
    }
    drawLine(painter, names, QPoint(rect.left(), y), *name);
    y += nameMetrics.height();
    if (progress) {
        y += 2 * gap;
        const QRectF track(rect.left(), y, rect.width(), kProgressHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::withAlpha(kRiceTextColor, 0.15));
        painter.drawRoundedRect(track, 2, 2);
        painter.setBrush(theme::color(kSeafoamAccentColor));
        // Progress is clamped to the range 0 to 1. For example, 0.5 on a 200-wide track fills 100
        // pixels.
        painter.drawRoundedRect(
            QRectF(track.topLeft(), QSizeF(track.width() * std::clamp(*progress, 0.0, 1.0), track.height())), 2, 2);
    }
}

void FileListItem::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Only a FileListModel is handled. Other models, and places without a record such as trailing
    // empty rows, paint nothing.
    const auto* model = dynamic_cast<const FileListModel*>(index.model());
    const IpfsFile* file = model ? model->recordAt(index.row()) : nullptr;
    if (!file) return;
    painter->save();
    painter->setOpacity(FileItemsView::contentOpacityOf(option));
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect.adjusted(theme::kGapSmall, 2, -theme::kGapSmall, -2);
    // Focus is drawn only while the window is active, so an inactive window shows no outline.
    const bool focused = (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Active);
    if (option.state & QStyle::State_MouseOver || focused)
        RoundedPanel{.fill = theme::withAlpha(kRiceTextColor, 0.06),
                     .radius = 12,
                     .edge = focused ? QPen(theme::withAlpha(kSeafoamAccentColor, 0.6), 1.5) : QPen(Qt::NoPen)}
            .paint(*painter, QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5));

    // The row was inset by kGapSmall, so starting kPadding minus kGapSmall inside it puts the box
    // kPadding from option.rect's left. The box is centred vertically, one pixel low.
    const QRect iconBox(row.left() + kPadding - theme::kGapSmall, row.center().y() - kIconBox / 2 + 1, kIconBox,
                        kIconBox);
    if (isIpfsFileLoading(*file)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme::color(kBlackberryBackgroundColor));
        painter->drawRoundedRect(iconBox, 10, 10);
        // The spinner fills the middle 20 by 20 of the box. Its phase is the one FileListView sets
        // on every animation step.
        paintSpinner(*painter, QRectF(iconBox).adjusted(10, 10, -10, -10), spinnerPhase_,
                     theme::color(kSeafoamAccentColor));
    } else {
        painter->drawPixmap(iconBox.topLeft(),
                            iconBoxPixmap(fileTypeIconPath(file->fullpath()), painter->device()->devicePixelRatioF()));
    }

    const int left = iconBox.right() + 1 + 14;
    // An invalid progress value means no bar is drawn, and the middle block is centred without it.
    const QVariant progress = index.data(FileListModel::HashProgressRole);
    FileListItemMiddle::paint(*painter, QRect(left, row.top(), row.right() - kPadding - left, row.height()), *file,
                              progress.isValid() ? std::optional<double>(progress.toDouble()) : std::nullopt);
    painter->restore();
}

QSize FileListItem::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), kRowHeight};
}

FileListView::FileListView(Reader read, QWidget* parent)
    : FileItemsView(read, 0, parent), delegate_(new FileListItem(this))
{
    setItemDelegate(delegate_);
    viewport()->setCursor(Qt::PointingHandCursor);

    spin_.setStartValue(0.0);
    spin_.setEndValue(1.0);
    spin_.setDuration(kSpinnerTurnMs);
    // A loop count of -1 makes the animation repeat until updateSpinning or hideEvent stops it.
    spin_.setLoopCount(-1);
    connect(&spin_, &QVariantAnimation::valueChanged, this, &FileListView::turnSpinners);

    connect(&read(appLifecycleProvider), &AppLifecycle::stateChanged, this, [this](AppLifecycleState state) {
        // On resume, each record still loading is requested again by its request id.
        if (state == AppLifecycleState::resumed) askForLoadingRecords();
    });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(fileModel(), signal, this, &FileListView::fitHeight);
}

void FileListView::setFiles(const IpfsFileMap& files)
{
    FileItemsView::setFiles(files);
    updateSpinning();
}

void FileListView::setFitsContents(bool fits)
{
    fitsContents_ = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (fits) {
        fitHeight();
        return;
    }
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
}

void FileListView::fitHeight()
{
    // The height is the row count times kRowHeight plus the frame at the top and bottom. This view
    // keeps no trailing empty rows, so the row count is the record count.
    if (fitsContents_) setFixedHeight(fileModel()->rowCount() * FileListItem::kRowHeight + 2 * frameWidth());
}

void FileListView::askForLoadingRecords()
{
    for (const QString& reqId : fileModel()->loadingReqIds())
        fireAndForget(read()(ipfsFileProvider).getIpfsFileByReqId(reqId), "Refreshing an upload after resuming");
}

void FileListView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    updateSpinning();
}

void FileListView::hideEvent(QHideEvent* event)
{
    QListView::hideEvent(event);
    spin_.stop();
}

void FileListView::updateSpinning()
{
    // The spinner runs only while the view is visible and some record is loading. start is skipped
    // when the animation is already running, so the phase does not jump back to 0.
    const bool spinning = isVisible() && fileModel()->hasLoadingRecords();
    if (spinning && spin_.state() != QAbstractAnimation::Running) spin_.start();
    if (!spinning) spin_.stop();
}

void FileListView::turnSpinners()
{
    // One phase for the delegate means every spinner turns in step.
    delegate_->setSpinnerPhase(spin_.currentValue().toReal());
    // Only the loading rows in sight are repainted.
    const QRect seen = viewport()->visibleRegion().boundingRect();
    if (seen.isEmpty()) return;
    const QModelIndex first = indexAt(seen.topLeft());
    const QModelIndex last = indexAt(QPoint(seen.left(), seen.bottom()));
    // An invalid last index means the visible area reaches past the last row, so the loop runs to
    // the last record. An invalid first index starts it at row 0.
    const int end = last.isValid() ? last.row() : fileModel()->recordCount() - 1;
    for (int row = first.isValid() ? first.row() : 0; row <= end; ++row) {
        const IpfsFile* file = fileModel()->recordAt(row);
        if (file && isIpfsFileLoading(*file)) viewport()->update(visualRect(fileModel()->index(row)));
    }
}

} // namespace vandrel
