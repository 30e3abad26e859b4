#pragma once

#include <QByteArray>

// Provisioning API answers for the sign-in view model tests.
namespace LoginResponses {

// A complete sign-in answer for `email` (the server's spelling).
inline QByteArray success(const QByteArray &email)
{
    return QByteArray(R"({"ok":true,"data":{"access_token":"tok-1","email":")") + email +
           R"(","expires_at":"2027-01-01T00:00:00Z","server":{"name":"Vontari","type":"vontari",)"
           R"("imap":{"host":"imap.example.com","port":993,"security":"ssl"},)"
           R"("smtp":{"host":"smtp.example.com","port":465,"security":"ssl"}}}})";
}

inline const QByteArray kWrongPassword = R"({"ok":false,"error":"Incorrect email or password."})";
inline const QByteArray kErrorWithoutText = R"({"ok":false})";
inline const QByteArray kWithoutData = R"({"ok":true})";
inline const QByteArray kWithoutServer = R"({"ok":true,"data":{"email":"a@example.com"}})";
inline const QByteArray kNotJson = "<html>oops</html>";

} // namespace LoginResponses
