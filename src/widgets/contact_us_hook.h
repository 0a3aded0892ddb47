#pragma once

#include <functional>

class QWidget;

// The settings feature installs how the contact page opens; until it does,
// asking for it says that it is not there yet.
using ContactUsOpener = std::function<void(QWidget *context)>;
void setContactUsOpener(ContactUsOpener opener);
const ContactUsOpener &contactUsOpener();
void openContactUsPage(QWidget *context);
