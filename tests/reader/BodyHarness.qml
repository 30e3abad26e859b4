import QtQuick
import Vontari

// A message body as the reading pane shows it without a web view: one scrolling column with the plain-text
// body (shown when there is no HTML) and the reader with its native renderer (shown when there is), both
// given the message's text as the pane gives it. The reader keeps plain-text bodies of its own, hidden, for
// its plain-text mode.
Flickable {
    id: harness
    width: 800
    height: 600
    contentHeight: column.implicitHeight
    clip: true

    property string html
    property string plainText

    MailHtmlReaderModel {
        id: readerModel
        objectName: "mailHtmlReaderModel"
        html: harness.html
        plainText: harness.plainText
        messageKey: "a@example.com::INBOX::1"
        useWebView: false
        albanian: AppTranslation.albanian
    }

    Column {
        id: column
        width: harness.width
        spacing: 14

        PlainTextBody {
            visible: harness.html.length === 0
            width: parent.width
            lineHeight: 1.55
            text: harness.plainText
        }
        MailHtmlReader {
            visible: harness.html.length > 0
            width: parent.width
            height: implicitHeight
            model: readerModel
        }
    }
}
