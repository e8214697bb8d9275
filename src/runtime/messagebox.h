#pragma once
// Message boxes. Every box the system shows goes through here, so that tests can record each
// one and answer it from a script (see support::Harness::answer_next in the tests).
#include <QString>

namespace rt {

enum class Icon { Information, StopSign, Exclamation, Question, None };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// Returns the number of the button pressed, counting from 1 in the order of `buttons`
// (OK = 1; OK/Cancel: 1/2; Yes/No: 1/2; Yes/No/Cancel: 1/2/3 ...). `defaultButton` counts
// the same way.
int messagebox(const QString &title, const QString &text, Icon icon = Icon::Information,
               Buttons buttons = Buttons::Ok, int defaultButton = 1);

// Button numbers of the usual boxes: OK/Cancel and Yes/No.
inline constexpr int Ok = 1, Cancel = 2, Yes = 1, No = 2;

} // namespace rt

#include <functional>

namespace rt {

// Who answers message boxes. The program shows real boxes; tests install a handler that
// records each box and answers from a script. Returns the previous handler.
using MessageBoxHandler = std::function<int(const QString &title, const QString &text, Icon icon,
                                            Buttons buttons, int defaultButton)>;
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

} // namespace rt
