#pragma once

#include "views/components/inputs/input_field.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace vandrel {

class TextButton;

// A phone number as the input reports it: the whole number (dial code followed by the
// digits, in E.164 form when libphonenumber can parse it), the ISO code of the country and its
// dial code. Before any edit there is no number.
struct PhoneNumber {
    std::optional<QString> phoneNumber;
    QString isoCode = QStringLiteral("US");
    QString dialCode = QStringLiteral("+1");
    bool operator==(const PhoneNumber&) const = default;
};

struct PhoneCountry {
    QString isoCode;
    QString name;
    QString dialCode;
};

// Every region libphonenumber knows, by English name.
const QList<PhoneCountry>& phoneCountries();
std::optional<PhoneCountry> phoneCountry(const QString& isoCode);

// The number of a country from the text typed into the field.
PhoneNumber parsePhoneNumber(const QString& typed, const QString& isoCode);
// The typed digits grouped as the country writes them ("(201) 555-0123").
QString formatPhoneDigits(const QString& digits, const QString& isoCode);

// An international phone-number field: the country's dial code (a bottom sheet lists the
// countries) beside a numeric field that groups the digits as they are typed. The field key
// names the text field; the country button is keyed field key + "Country". Enter in the field
// runs onSubmit when there is one, else it moves to the next field.
class PhoneNumberInput : public QWidget {
    Q_OBJECT
public:
    PhoneNumberInput(PhoneNumber initial, std::function<void()> onTap,
                     std::function<void(const PhoneNumber&)> onChanged, std::function<void(const QString&)> onSubmit,
                     const QString& fieldKey, const QString& hintText, Validator validator, QWidget* parent = nullptr);

    PhoneNumber number() const { return number_; }
    InputField* field() const { return field_; }
    TextButton* countryButton() const { return countryButton_; }
    // Opens the list of countries as a bottom sheet.
    void chooseCountry();
    void setCountry(const QString& isoCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edited(const QString& text);

    std::function<void(const PhoneNumber&)> onChanged_;
    PhoneNumber number_;
    InputField* field_;
    TextButton* countryButton_;
};

} // namespace vandrel
