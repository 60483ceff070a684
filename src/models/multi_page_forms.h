/*
 * Defines what a login or registration flow carries from one screen to the next, each step a
 * variant of MultiPageForms with NoForm as its first alternative. Each form keeps its values in a
 * Fields struct whose list() pairs every member with its key name, and the password and mnemonic
 * members are marked secret. Only UnlockNeedingMnemonic can be changed after construction, and
 * only its password; the other forms are fixed once built. A screen builds the next form and
 * stores it in MultiPageForms, and the next screen unwraps it with the as* functions, which raise
 * on any other variant.
 */
#pragma once

// What one screen of an account flow hands to the next step. Passwords and phrases are never
// part of a text form.

#include "models/record_support.h"
#include "models/union.h"

namespace vandrel {

// No flow under way.
struct NoForm : FieldlessRecord<NoForm> {
    static constexpr QStringView text = u"MultiPageForms()";
};

// A login that needs the recovery phrase typed in: one of username, phone and email names the account.
class UnlockNeedingMnemonic {
public:
    // The three identifiers are optional because the account may be named by any one of them;
    // password is a plain required text.
    struct Fields {
        std::optional<QString> username{};
        std::optional<QString> phone{};
        std::optional<QString> email{};
        QString password{};

        static constexpr auto list()
        {
            // The third argument ties password to Changes::password so copyWith can replace it.
            // Changes is declared further down but is visible here, because a member function body
            // sees the whole class.
            return std::tuple{
                field(&Fields::username, "username"),
                field(&Fields::phone, "phone"),
                field(&Fields::email, "email"),
                field(&Fields::password, "password", &Changes::password).secret(),
            };
        }
    };
    // The one changeable member; the identifiers stay as the login screen set them.
    struct Changes {
        std::optional<QString> password{};
    };

    explicit UnlockNeedingMnemonic(Fields fields) : f_(std::move(fields)) {}

    const std::optional<QString>& username() const { return f_.username; }
    const std::optional<QString>& phone() const { return f_.phone; }
    const std::optional<QString>& email() const { return f_.email; }
    const QString& password() const { return f_.password; }

    // Builds a new form and leaves this one as it was.
    UnlockNeedingMnemonic copyWith(const Changes& changes) const
    {
        return UnlockNeedingMnemonic(changedFields(f_, changes));
    }
    QString toString() const { return recordText(u"MultiPageForms.unlockNeedingMnemonic", f_); }
    friend bool operator==(const UnlockNeedingMnemonic& a, const UnlockNeedingMnemonic& b) { return a.f_ == b.f_; }
    friend size_t qHash(const UnlockNeedingMnemonic& form, size_t seed = 0) { return qHash(form.f_, seed); }

private:
    Fields f_;
};

// The e-mail and phone of the first registration screen.
class RegisterStep1 {
public:
    // Neither member is required at this step.
    struct Fields {
        std::optional<QString> phone{};
        std::optional<QString> email{};

        static constexpr auto list()
        {
            return std::tuple{field(&Fields::phone, "phone"), field(&Fields::email, "email")};
        }
    };

    explicit RegisterStep1(Fields fields) : f_(std::move(fields)) {}

    const std::optional<QString>& phone() const { return f_.phone; }
    const std::optional<QString>& email() const { return f_.email; }

    QString toString() const { return recordText(u"MultiPageForms.registerStep1", f_); }
    friend bool operator==(const RegisterStep1& a, const RegisterStep1& b) { return a.f_ == b.f_; }
    friend size_t qHash(const RegisterStep1& form, size_t seed = 0) { return qHash(form.f_, seed); }

private:
    Fields f_;
};

// A registration the backend accepted, waiting for its SMS code.
class IncompleteRegister {
public:
    // phone stays optional, while password and mnemonic are required texts.
    struct Fields {
        std::optional<QString> phone{};
        QString password{};
        QString mnemonic{};

        // password and mnemonic are marked secret, in line with keeping passwords and phrases out
        // of text forms.
        static constexpr auto list()
        {
            return std::tuple{field(&Fields::phone, "phone"), field(&Fields::password, "password").secret(),
                              field(&Fields::mnemonic, "mnemonic").secret()};
        }
    };

    // There is no copyWith, so a change means building a new form.
    explicit IncompleteRegister(Fields fields) : f_(std::move(fields)) {}

    const std::optional<QString>& phone() const { return f_.phone; }
    const QString& password() const { return f_.password; }
    const QString& mnemonic() const { return f_.mnemonic; }

    QString toString() const { return recordText(u"MultiPageForms.incompleteRegister", f_); }
    friend bool operator==(const IncompleteRegister& a, const IncompleteRegister& b) { return a.f_ == b.f_; }
    friend size_t qHash(const IncompleteRegister& form, size_t seed = 0) { return qHash(form.f_, seed); }

private:
    Fields f_;
};

// A login the backend accepted pending an SMS code.
class Sms2faForm {
public:
    // Unlike IncompleteRegister, the phone number here is a required text rather than an optional.
    struct Fields {
        QString phoneNumber{};
        QString password{};
        QString mnemonic{};

        static constexpr auto list()
        {
            return std::tuple{field(&Fields::phoneNumber, "phoneNumber"), field(&Fields::password, "password").secret(),
                              field(&Fields::mnemonic, "mnemonic").secret()};
        }
    };

    explicit Sms2faForm(Fields fields) : f_(std::move(fields)) {}

    const QString& phoneNumber() const { return f_.phoneNumber; }
    const QString& password() const { return f_.password; }
    const QString& mnemonic() const { return f_.mnemonic; }

    QString toString() const { return recordText(u"MultiPageForms.sms2fa", f_); }
    friend bool operator==(const Sms2faForm& a, const Sms2faForm& b) { return a.f_ == b.f_; }
    friend size_t qHash(const Sms2faForm& form, size_t seed = 0) { return qHash(form.f_, seed); }

private:
    Fields f_;
};

// MultiPageForms() is no form.
class MultiPageForms : public Union<NoForm, UnlockNeedingMnemonic, RegisterStep1, IncompleteRegister, Sms2faForm> {
public:
    using Union::Union;

    // Members are listed in the order of the Union's alternatives, and maybeMap passes them on in
    // that order. A new alternative therefore needs a handler at the same place in both.
    template <typename R>
    struct Handlers {
        std::function<R(const NoForm&)> noForm{};
        std::function<R(const UnlockNeedingMnemonic&)> unlockNeedingMnemonic{};
        std::function<R(const RegisterStep1&)> registerStep1{};
        std::function<R(const IncompleteRegister&)> incompleteRegister{};
        std::function<R(const Sms2faForm&)> sms2fa{};
    };
    // map(noForm, unlockNeedingMnemonic, registerStep1, incompleteRegister, sms2fa) comes from Union.
    template <typename R>
    R maybeMap(const Handlers<R>& handlers, const std::function<R()>& orElse) const
    {
        return maybeMapWith<R>({handlers.noForm, handlers.unlockNeedingMnemonic, handlers.registerStep1,
                                handlers.incompleteRegister, handlers.sms2fa},
                               orElse);
    }
};

// The form as that variant; any other variant raises ArgumentError "Unexpected form state".
UnlockNeedingMnemonic asUnlockNeedingMnemonic(const MultiPageForms& form);
RegisterStep1 asRegisterStep1(const MultiPageForms& form);
IncompleteRegister asIncompleteRegister(const MultiPageForms& form);
Sms2faForm asSms2fa(const MultiPageForms& form);

} // namespace vandrel
