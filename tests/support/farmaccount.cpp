/*
 * Looks up the account nobody and gives its primary group ID as decimal text, or an empty string
 * when there is no such account.
 */
#include "support/farmaccount.h"

#include <pwd.h>

QString FarmAccountGroup()
{
    const passwd *account = ::getpwnam("nobody");
    return account ? QString::number(account->pw_gid) : QString();
}
