#pragma once

// Time limits of the IMAP service, in seconds. The defaults are the product's; tests shorten them.
struct ImapTimeouts {
    int response = 20; // the library's response and write time-out
    int connect = 25;
    int listFolders = 20;
    int listCommand = 12;
    int inboxSelect = 5;
    int probeSelect = 4;
    int status = 3;
    int unseenBudget = 6;
    int loadInbox = 35;
    int countUnseen = 8;
    int searchListSelect = 20;
    int searchListSearch = 20;
    int searchListFetch = 45;
    int syncSelect = 20;
    int rebuild = 45;
    int serverSearchSelect = 15;
    int serverSearchSearch = 30;
    int serverSearchFetch = 30;

    bool operator==(const ImapTimeouts &) const = default;
};
