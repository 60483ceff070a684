/*
 * Maps ToggleState to and from its JSON names and builds its prefixed text form.
 */
#include "models/toggle_state.h"

#include "utils/exceptions.h"

#include <array>

namespace vandrel {

namespace {
// This order sets both the search order and the names listed in the error: on, off, inActive.
constexpr std::array kMembers{ToggleState::on, ToggleState::off, ToggleState::inActive};
}

QString toggleStateName(ToggleState state)
{
    switch (state) {
    case ToggleState::on:
        return QStringLiteral("on");
    case ToggleState::off:
        return QStringLiteral("off");
    case ToggleState::inActive:
        return QStringLiteral("inActive");
    }
    Q_UNREACHABLE();
}

QString textOf(ToggleState state)
{
    return QStringLiteral("ToggleState.") + toggleStateName(state);
}

ToggleState toggleStateFromJson(const Json& value)
{
    const QString shown = value.is_string() ? QString::fromStdString(value.get<std::string>()) : jsonText(value);
    QStringList names;
    for (ToggleState member : kMembers) {
        // Only a JSON text can match a name; any other value is shown through jsonText in the
        // error.
        if (value.is_string() && shown == toggleStateName(member)) return member;
        names.append(toggleStateName(member));
    }
    throw ArgumentError(u'`' + shown + QStringLiteral("` is not one of the supported values: ") +
                        names.join(QStringLiteral(", ")));
}

} // namespace vandrel
