#pragma once
// What each browser reader reads, as one table per browser, and the one walk
// that turns a table into kind nodes.
//
// A row names a kind and where its entries come from: a statement on one of
// the browser's SQLite stores with the mapping that makes a row an entry, or
// a file reader, or nothing (a kind the browser keeps nowhere: always there,
// empty). The walk first runs every statement, each (store, statement) pair
// once, turning each row into entries of every kind the statement feeds as it
// is read (no row is kept); a store that fails one statement is not asked
// again. It then files the kinds in table order, reading each file once, so
// the nodes are numbered in that order. A kind whose store or file could not
// be read gets no node.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "privacy/privacy_folder_info.h"

namespace privacy::reader {

using BowserList = PrivacyService::BowserList;
using Entries = PrivacyFolderInfo::Entries;

// The path of a store or file (a PrivacyService location); empty when it has
// no place here.
using StorePath = std::string (*)();

// The entries of every kind one file gives, or nothing when the file is not
// what it should be (the kinds it fills then get no node).
using FileKinds = std::optional<std::map<BowserList, Entries>>;
using FileReader = FileKinds (*)(const std::string& path);
// A file that fills one kind.
inline FileKinds kindOf(BowserList kind, Entries entries) {
  return std::map<BowserList, Entries>{{kind, std::move(entries)}};
}

struct KindRead {
  BowserList kind;
  StorePath store = nullptr;  // null: the kind is read from no file of its own
  // A statement on the SQLite store at `store`, and how its rows become entries.
  std::string query{};
  PrivacyFolderInfo::Mapping mapping{};
  // Or a reader of the file at `store`, run only when something is there;
  // with a `label`, run whatever is there, and the label is reported instead
  // of the path.
  FileReader file = nullptr;
  std::string label{};
};

// The three browsers' tables, in the order their kinds are filed.
const std::vector<KindRead>& chromeKinds();
const std::vector<KindRead>& firefoxKinds();
const std::vector<KindRead>& safariKinds();

// Reads one browser's table into its tree. Reports each store that opened
// and each file read (see PrivacyFolderInfo), on the main queue.
PrivacyService::PrivacyTree readKinds(const std::vector<KindRead>& table, const PrivacyService::Progress& progress);

}  // namespace privacy::reader
