#include "views/components/my_vault/folder_item.h"

#include "platform/ui/icon_provider.h"
#include "platform/ui/theme.h"
#include "services/file_service.h"
#include "views/components/file_list/file_list_item.h"
#include "views/components/rounded_panel.h"

#include <QCache>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>

#include <array>
#include <utility>

namespace vandrel {

namespace {

// How many laid-out names are kept: many screens of cells.
constexpr int kLaidOutNames = 2000;

// Up to two lines of text in width, the second cut with an ellipsis when the text goes on.
QStringList twoLines(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < 2; line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == 1) {
            lines.append(QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

} // namespace

int folderColumnCount(int screenWidth)
{
    constexpr std::array<std::pair<int, int>, 5> fromWidth{{{1600, 6}, {1080, 5}, {750, 4}, {500, 3}, {325, 2}}};
    for (const auto& [width, columns] : fromWidth)
        if (screenWidth >= width) return columns;
    return 1;
}

void FolderItem::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = dynamic_cast<const FileListModel*>(index.model());
    const IpfsFile* file = model ? model->recordAt(index.row()) : nullptr;
    if (!file) return; // the empty cells
    painter->save();
    painter->setOpacity(FileItemsView::contentOpacityOf(option));
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF cell = QRectF(option.rect).adjusted(6, 6, -6, -6);
    const bool focused = (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Active);
    RoundedPanel{.fill = option.state & QStyle::State_MouseOver ? theme::color(kBlackberryBackgroundColor).lighter(115)
                                                                : theme::color(kBlackberryBackgroundColor),
                 .radius = 14,
                 .edge = focused ? QPen(theme::withAlpha(kSeafoamAccentColor, 0.6), 1.5) : QPen(Qt::NoPen)}
        .paint(*painter, cell);

    const theme::TextLook nameLook = theme::caption().sized(13).coloured(theme::color(kRiceTextColor));
    const QFontMetrics metrics(nameLook.font());
    const int textWidth = int(cell.width()) - 2 * theme::kGapSmall;
    // A name laid out at one width is kept with that width, so that a scroll or a hover lays
    // out only the cells it brings in.
    static QCache<QString, QStringList> laidOut(kLaidOutNames);
    const QString laidOutKey = QString::number(textWidth) + u'/' + file->fullpath();
    QStringList* lines = laidOut.object(laidOutKey);
    if (!lines) {
        lines = new QStringList(twoLines(baseName(file->fullpath()), nameLook.font(), textWidth));
        laidOut.insert(laidOutKey, lines);
    }
    const qreal textHeight = 2 * metrics.height();
    const qreal iconSide = std::clamp(cell.height() - textHeight - 3 * theme::kGapSmall, 16.0, 56.0);
    const qreal top = cell.top() + (cell.height() - iconSide - theme::kGapSmall - textHeight) / 2;
    paintAsset(*painter, QRectF(cell.center().x() - iconSide / 2, top, iconSide, iconSide),
               fileTypeIconPath(file->fullpath()), theme::color(kSeafoamAccentColor));
    painter->setFont(nameLook.font());
    painter->setPen(nameLook.color);
    qreal y = top + iconSide + theme::kGapSmall;
    for (const QString& line : std::as_const(*lines)) {
        painter->drawText(QRectF(cell.left() + theme::kGapSmall, y, textWidth, metrics.height()), Qt::AlignCenter,
                          line);
        y += metrics.height();
    }
    painter->restore();
}

QSize FolderItem::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return cellSize_;
}

FolderGridView::FolderGridView(Reader read, QWidget* parent)
    : FileItemsView(read, kEmptyCells, parent), delegate_(new FolderItem(this))
{
    setItemDelegate(delegate_);
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // While there is nothing to scroll the bar keeps its room but shows no handle (a grey line
    // the height of the grid otherwise).
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        QScrollBar* bar = verticalScrollBar();
        if (bar->property("idle").toBool() == (maximum == 0)) return;
        bar->setProperty("idle", maximum == 0);
        bar->style()->unpolish(bar);
        bar->style()->polish(bar);
        bar->update();
    });
    verticalScrollBar()->setProperty("idle", true);
    layOutCells();
}

void FolderGridView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    layOutCells();
}

void FolderGridView::layOutCells()
{
    // The columns follow the width of the screen (the window), not the view's own, which the
    // page's margins make narrower. The cells share the viewport's width (the scroll bar always
    // stands, so the count never flips with it); the list view wraps a row once its cells
    // reach the viewport's last pixel, so they stop short of it.
    columns_ = folderColumnCount(window()->width());
    const int side = std::max(1, (viewport()->width() - 1 - spacing()) / columns_);
    delegate_->setCellSize(QSize(side, side));
    setGridSize(QSize(side, side));
}

} // namespace vandrel
