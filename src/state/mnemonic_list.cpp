#include "state/mnemonic_list.h"

#include "models/multi_page_forms.h"
#include "services/bip39_service.h"
#include "state/multi_page_form_provider.h"
#include "state/user_auth_notifier.h"

namespace vandrel {

// The words serve one sign-in by phrase: they go once it has ended, whether the account
// changed (signed in by any road, a saved user removed) or the flow was left (the form is no
// longer one of a sign-in by phrase), so that whoever opens the page next finds it empty.
const StateProvider<QStringList> mnemonicList{[](Reader read) {
    auto clear = [read] {
        const QStringList empty(kSeedWordCount, QString());
        if (read(mnemonicList).value() != empty) read(mnemonicList).set(empty);
    };
    UserAuthNotifier& account = read(userAuthProvider);
    QObject::connect(&account, &ChangeNotifier::changed, &account, clear);
    auto& form = read(multiPageFormProvider);
    QObject::connect(&form, &ChangeNotifier::changed, &form, [clear, &form] {
        const auto& variant = form.value().variant();
        if (!std::holds_alternative<UnlockNeedingMnemonic>(variant) && !std::holds_alternative<Sms2faForm>(variant))
            clear();
    });
    return QStringList(kSeedWordCount, QString());
}};

} // namespace vandrel
