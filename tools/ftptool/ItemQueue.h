#pragma once

// The files the transfer tool was given to send or remove, in the order the
// program gave them, while they wait or are under way on one of the
// tool's connections. An item is handed to a connection only when no
// earlier item still open stands in its way:
//
//   - one on the same path, or on a folder above it, or on a path below it
//     (a file removed where a folder is to be made, or the other way round),
//     names compared as a server that ignores case and Unicode
//     normalization compares them ("Photos.html" and "photos.html", or a
//     name's composed and decomposed forms, are one name there);
//   - for a file sent, one sent into a folder of the same line whose
//     common folder is not known to be on the server yet: that one makes
//     the folder, and the next goes once it is there.
//
// A folder is known to be there once a file sent into it (or below it)
// arrived. The queue holds no lock of its own: its owner keeps it under one.

#include <list>
#include <optional>
#include <set>
#include <string>
#include <vector>

class ItemQueue {
public:
    struct Item {
        unsigned long number = 0;
        std::string verb;
        std::string argument;
        // The path's components below the base folder; none for a path the
        // tool refuses, which stands in no other item's way.
        std::vector<std::string> path;
        // The same, each component folded (see foldedName).
        std::vector<std::u16string> folded;
        bool sends = false;
        bool started = false;
    };

    void add(std::string verb, std::string argument, std::vector<std::string> path, bool sends);
    // A name as servers that ignore case and normalization compare it: its
    // NFKC case fold (which takes more names as one than any server does,
    // and so orders more than it must, never less), with the Turkish "ı"
    // and "İ" as "i" (Windows takes "kısa" and "KISA" as one name); a name
    // that is no UTF-8 is folded as its bytes, ASCII letters in lower case.
    static std::u16string foldedName(const std::string& name);
    // Whether an item can start now.
    bool hasReady() const;
    // The first item that can start now, marked as started.
    std::optional<Item> takeReady();
    // The item is over; `arrived` says a file sent is on the server.
    void finish(unsigned long number, bool arrived);
    bool empty() const { return _items.empty(); }
    // Items given and not yet started.
    size_t waiting() const;
    // Takes every item not yet started out of the queue (the run was
    // cancelled), in the order given.
    std::vector<Item> takeWaiting();

private:
    static std::u16string withoutDottedI(std::u16string folded);
    std::list<Item>::iterator firstReady();
    std::list<Item>::const_iterator firstReady() const;
    bool standsInWay(const Item& earlier, const Item& later) const;

    std::list<Item> _items;
    std::set<std::vector<std::string>> _foldersThere;
    unsigned long _added = 0;
};
