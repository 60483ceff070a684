/*
 * Phone number entry: a country selector showing the dial code beside an InputField for the
 * digits, plus helpers built on libphonenumber. The country list is built once from the library's
 * supported regions, named through QLocale and sorted by name. Each user edit keeps only the
 * digits, regroups them with the chosen country's as-you-type formatter, puts the cursor back
 * after the same digit and parses the result into a PhoneNumber handed to onChanged. Picking a
 * country opens a bottom sheet with a searchable list; a pick closes it and regroups the current
 * digits for the new country.
 */
#include "views/components/inputs/phone_number_input.h"

#include "platform/ui/overlay_host.h"
#include "platform/ui/theme.h"
#include "views/components/buttons/text_button.h"
#include "views/components/modals/modal_container.h"

#include <phonenumbers/asyoutypeformatter.h>
#include <phonenumbers/phonenumberutil.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <set>

namespace vandrel {

namespace {
using i18n::phonenumbers::AsYouTypeFormatter;
using i18n::phonenumbers::PhoneNumberUtil;

constexpr int kMaxDigits = 15; // the longest number E.164 allows

QString digitsOf(const QString& text)
{
    // Only the ASCII digits are kept, and anything after the 15th digit is dropped; "+44 (0)7911"
    // gives "4407911".
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') digits.append(c);
    return digits.left(kMaxDigits);
}

// A country per row: its name, and its dial code at the right in the hint colour.
class CountryRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the height is fixed; a width of 0 lets the view give each row its own width.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, 44}; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(option.rect).adjusted(0, 2, -4, -2);
        const bool selected = option.state & QStyle::State_Selected;
        // The selected highlight takes precedence over the hover highlight.
        if (selected || option.state & QStyle::State_MouseOver) {
            p->setPen(Qt::NoPen);
            p->setBrush(selected ? theme::color(kMossAccentColor) : theme::withAlpha(kRiceTextColor, 0.07));
            p->drawRoundedRect(r, 10, 10);
        }
        const QRectF text = r.adjusted(14, 0, -14, 0);
        p->setFont(theme::textFont(15, selected ? QFont::DemiBold : QFont::Normal));
        p->setPen(selected ? QColor(Qt::white) : theme::color(kRiceTextColor));
        p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
        p->setPen(selected ? QColor(Qt::white) : theme::hintColor());
        // The dial code sits in the same rectangle as the name, aligned right instead of left.
        p->drawText(text, Qt::AlignVCenter | Qt::AlignRight, index.data(Qt::UserRole + 1).toString());
        p->restore();
    }
};

QString countryName(const QString& isoCode)
{
    const QLocale::Territory territory = QLocale::codeToTerritory(isoCode);
    // A code QLocale does not know is shown as the code itself.
    return territory == QLocale::AnyTerritory ? isoCode : QLocale::territoryToString(territory);
}
} // namespace

const QList<PhoneCountry>& phoneCountries()
{
    // Built on the first call and kept for the program's life. Each region gets its own entry, so
    // regions sharing a dial code are listed separately; the dial code is "+" followed by the
    // region's country code.
    static const QList<PhoneCountry> countries = [] {
        const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
        std::set<std::string> regions;
        util->GetSupportedRegions(&regions);
        QList<PhoneCountry> list;
        for (const std::string& region : regions) {
            const QString iso = QString::fromStdString(region);
            list.append({iso, countryName(iso), u'+' + QString::number(util->GetCountryCodeForRegion(region))});
        }
        std::sort(list.begin(), list.end(), [](const PhoneCountry& a, const PhoneCountry& b) {
            return QString::localeAwareCompare(a.name, b.name) < 0;
        });
        return list;
    }();
    return countries;
}

std::optional<PhoneCountry> phoneCountry(const QString& isoCode)
{
    // A linear scan over the list; an unknown code gives nothing.
    for (const PhoneCountry& c : phoneCountries())
        if (c.isoCode == isoCode) return c;
    return std::nullopt;
}

PhoneNumber parsePhoneNumber(const QString& typed, const QString& isoCode)
{
    const std::optional<PhoneCountry> country = phoneCountry(isoCode);
    // An unknown isoCode leaves the dial code empty.
    PhoneNumber number{std::nullopt, isoCode, country ? country->dialCode : QString()};
    const QString digits = digitsOf(typed);
    // No digits gives an empty but present number, which the caller can tell apart from no number
    // at all.
    if (digits.isEmpty()) {
        number.phoneNumber = QString();
        return number;
    }
    const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
    i18n::phonenumbers::PhoneNumber parsed;
    std::string e164;
    // Only a known country is parsed; a successful parse is written in E.164, with the trunk
    // prefix of the national form removed.
    if (country &&
        util->Parse(digits.toStdString(), isoCode.toStdString(), &parsed) == PhoneNumberUtil::NO_PARSING_ERROR) {
        util->Format(parsed, PhoneNumberUtil::E164, &e164);
        number.phoneNumber = QString::fromStdString(e164);
    } else {
        // Otherwise the dial code is put before the digits as they are, so input that does not
        // parse still yields a value; with an unknown country that is the bare digits.
        number.phoneNumber = number.dialCode + digits;
    }
    return number;
}

namespace {
// How the field shows a number it starts with: as the country writes it at home, trunk prefix
// included ("+447911123456" is "07911 123456"), as if the user had typed it.
QString nationalForm(const QString& number, const PhoneNumber& of)
{
    const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
    i18n::phonenumbers::PhoneNumber parsed;
    // The national format includes the trunk prefix and the country's spacing. Its digits are
    // regrouped by the as-you-type formatter, so a starting number looks like one the user typed.
    if (util->Parse(number.toStdString(), of.isoCode.toStdString(), &parsed) == PhoneNumberUtil::NO_PARSING_ERROR) {
        std::string national;
        util->Format(parsed, PhoneNumberUtil::NATIONAL, &national);
        return formatPhoneDigits(digitsOf(QString::fromStdString(national)), of.isoCode);
    }
    // When the number does not parse, a leading dial code is cut off and the rest is regrouped.
    QString digits = number;
    if (digits.startsWith(of.dialCode)) digits.remove(0, of.dialCode.size());
    return formatPhoneDigits(digitsOf(digits), of.isoCode);
}
} // namespace

QString formatPhoneDigits(const QString& digits, const QString& isoCode)
{
    // A new formatter for each call, owned here and freed on return, so no state carries over from
    // earlier input.
    std::unique_ptr<AsYouTypeFormatter> formatter(
        PhoneNumberUtil::GetInstance()->GetAsYouTypeFormatter(isoCode.toStdString()));
    std::string shown;
    // The digits are fed in order; shown holds the grouping after the last one.
    for (QChar c : digits) formatter->InputDigit(c.unicode(), &shown);
    return digits.isEmpty() ? QString() : QString::fromStdString(shown);
}

PhoneNumberInput::PhoneNumberInput(PhoneNumber initial, std::function<void()> onTap,
                                   std::function<void(const PhoneNumber&)> onChanged,
                                   std::function<void(const QString&)> onSubmit, const QString& fieldKey,
                                   const QString& hintText, Validator validator, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)), number_(std::move(initial))
{
    // A caller that gives only a country gets its dial code filled in.
    if (number_.dialCode.isEmpty()) {
        if (auto c = phoneCountry(number_.isoCode)) number_.dialCode = c->dialCode;
    }
    countryButton_ = new TextButton(
        number_.dialCode + QStringLiteral("  \u25BE"), theme::color(kRiceTextColor), [this] { chooseCountry(); }, this);
    countryButton_->setObjectName(fieldKey + QStringLiteral("Country"));
    countryButton_->setFont(theme::textFont(16, QFont::Medium));
    countryButton_->setToolTip(QStringLiteral("Country"));
    countryButton_->setFixedHeight(34); // the height of the text field, so both share a line
    countryButton_->setPadding(4);      // the dial code lines up with the text of the fields above

    InputFieldOptions options;
    // The phone field paints no underline of its own; one still appears while an error shows,
    // since the error colour overrides transparency.
    options.enabledBorder = Qt::transparent;
    options.focusedBorder = Qt::transparent;
    options.keyboardType = KeyboardType::number;
    options.onTap = std::move(onTap);
    // With a submit callback Enter only submits; without one it moves to the next field.
    options.textInputAction = onSubmit ? TextInputAction::done : TextInputAction::next;
    options.onFieldSubmitted = std::move(onSubmit);
    options.validator = std::move(validator);
    // A starting number is shown in national form; without one the field starts empty.
    if (number_.phoneNumber) options.initialValue = nationalForm(*number_.phoneNumber, number_);
    field_ = new InputField(
        hintText, [this](const QString& text) { edited(text); }, fieldKey, options, this);
    // Overrides the bottom alignment InputField sets.
    field_->lineEdit()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter); // on one line with the dial code

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Aligned to the top at the edit's 34-pixel height, so the dial code and the digits share a
    // line.
    row->addWidget(countryButton_, 0, Qt::AlignTop);
    row->addWidget(field_, 1);
    // No focus proxy: Tab would then jump from the field before this one straight into the
    // digits, past the country selector. Digits typed while the selector has focus are what the
    // user meant for the number, so they go there instead of being lost.
    countryButton_->installEventFilter(this);
}

bool PhoneNumberInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == countryButton_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only keys whose text is made entirely of digits are passed on; other keys stay with the
        // button.
        if (!text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })) {
            QLineEdit* edit = field_->lineEdit();
            // Focus moves first and the cursor goes to the end, so that the same event, sent on to
            // the edit, appends the digit there. Returning true keeps the button from handling it
            // as well.
            edit->setFocus(Qt::TabFocusReason);
            edit->end(false);
            QCoreApplication::sendEvent(edit, event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PhoneNumberInput::edited(const QString& text)
{
    QLineEdit* edit = field_->lineEdit();
    // Digits are counted rather than characters, since regrouping adds and moves spaces.
    const int digitsBeforeCursor = int(digitsOf(text.left(edit->cursorPosition())).size());
    const QString shown = formatPhoneDigits(digitsOf(text), number_.isoCode);
    // Setting the text from the program fires no textEdited, so this does not call itself again.
    field_->setText(shown);
    // The cursor stays after the same digit it followed before the regrouping.
    int cursor = 0;
    // The cursor ends just past the digit it followed. With 6 digits before the cursor and shown
    // "07911 1", the walk passes the space and stops at 7. With none it stays at 0.
    for (int seen = 0; cursor < shown.size() && seen < digitsBeforeCursor; ++cursor)
        if (shown[cursor].isDigit()) ++seen;
    edit->setCursorPosition(cursor);
    // The grouped text is parsed; its spaces are dropped there.
    number_ = parsePhoneNumber(shown, number_.isoCode);
    if (onChanged_) onChanged_(number_);
}

void PhoneNumberInput::setCountry(const QString& isoCode)
{
    const std::optional<PhoneCountry> country = phoneCountry(isoCode);
    // An unknown code changes nothing.
    if (!country) return;
    countryButton_->setText(country->dialCode + QStringLiteral("  \u25BE"));
    // The current digits are regrouped for the new country.
    const QString shown = formatPhoneDigits(digitsOf(field_->text()), isoCode);
    field_->setText(shown);
    const bool typed = number_.phoneNumber.has_value();
    number_ = parsePhoneNumber(shown, isoCode);
    // A field that had no number and is still empty keeps none, so changing the country alone does
    // not make an empty number out of no number. onChanged is called either way.
    if (!typed && shown.isEmpty()) number_.phoneNumber.reset();
    if (onChanged_) onChanged_(number_);
}

void PhoneNumberInput::chooseCountry()
{
    auto* content = new QWidget;
    auto* title = new QLabel(QStringLiteral("Choose your country"), content);
    theme::applyText(title, theme::heading());

    auto* list = new QListWidget(content);
    list->setObjectName(QStringLiteral("CountryListKey"));
    list->setFixedHeight(340);
    list->setItemDelegate(new CountryRowDelegate(list));
    list->setMouseTracking(true);
    for (const PhoneCountry& c : phoneCountries()) {
        auto* item = new QListWidgetItem(c.name, list);
        item->setData(Qt::UserRole, c.isoCode);
        item->setData(Qt::UserRole + 1, c.dialCode);
        if (c.isoCode == number_.isoCode) list->setCurrentItem(item);
    }
    // The row Enter in the search picks: the selected row if the filter still shows it, else the
    // first shown row, else none.
    auto firstShown = [list]() -> QListWidgetItem* {
        if (list->currentItem() && !list->currentItem()->isHidden()) return list->currentItem();
        for (int i = 0; i < list->count(); ++i)
            if (!list->item(i)->isHidden()) return list->item(i);
        return nullptr;
    };
    // The sheet can outlive this input; a pick applies the country only while the input still
    // exists.
    QPointer<PhoneNumberInput> self(this);
    auto pick = [self, content](QListWidgetItem* item) {
        if (!item) return;
        const QString iso = item->data(Qt::UserRole).toString();
        // The sheet is closed first; the country is applied afterwards.
        OverlayRoute::closeHolding(content);
        if (self) self->setCountry(iso);
    };

    InputFieldOptions searchOptions;
    searchOptions.icon = QStringLiteral("search");
    searchOptions.onFieldSubmitted = [pick, firstShown](const QString&) { pick(firstShown()); };
    auto* search = new InputField(
        QStringLiteral("Search by name or code"),
        [list](const QString& text) {
            // A row stays when its name contains the text, ignoring case, or its dial code
            // contains it. Typing "44" keeps every dial code with those digits, and an empty
            // search shows every row.
            const QString wanted = text.trimmed();
            for (int i = 0; i < list->count(); ++i) {
                QListWidgetItem* item = list->item(i);
                item->setHidden(!item->text().contains(wanted, Qt::CaseInsensitive) &&
                                !item->data(Qt::UserRole + 1).toString().contains(wanted));
            }
        },
        QStringLiteral("CountrySearchKey"), searchOptions, content);

    // Rows are picked by click or activation; content is the context object, so these connections
    // end with the sheet's content.
    connect(list, &QListWidget::itemClicked, content, pick);
    connect(list, &QListWidget::itemActivated, content, pick);

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGap);
    column->addWidget(title);
    column->addWidget(search);
    column->addWidget(list);
    // Focus given to the sheet's content goes to the search field.
    content->setFocusProxy(search);

    auto* sheet = new ModalContainer(content);
    sheet->setObjectName(QStringLiteral("CountryPickerSheet"));
    // The sheet is pushed at the bottom of this widget's overlay host.
    OverlayHost::of(this).push(sheet, OverlayRoute::Placement::bottom);
    if (list->currentItem()) list->scrollToItem(list->currentItem(), QAbstractItemView::PositionAtCenter);
}

} // namespace vandrel
