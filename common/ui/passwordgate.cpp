#include "passwordgate.h"

#include "common/ui/formpassword.h"

bool RunPasswordGate(const QString &passwordFile)
{
    TFormPassword dialog(passwordFile);
    // Headless smoke runs press "Oк" on the empty field at once: only a stored
    // empty password lets them through, as it would a user.
    if (qEnvironmentVariableIsSet("SUITE_SMOKE_TEST")) {
        dialog.BOKClick();
        return dialog.result() == QDialog::Accepted;
    }
    return dialog.exec() == QDialog::Accepted;
}
