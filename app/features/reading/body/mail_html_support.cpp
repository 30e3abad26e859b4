/*
 * Reports web-view support from the VONTARI_HEADLESS environment variable.
 */
#include "mail_html_support.h"

bool MailHtmlSupport::isSupported()
{
    return qEnvironmentVariableIsEmpty("VONTARI_HEADLESS");
}
