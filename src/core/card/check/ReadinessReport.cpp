// The check's findings as text for a terminal, as JSON, and as a summary for the pane.
#include <cstdio>

#include "app/SafeText.h"
#include "card/check/CardReadiness.h"

namespace tk6200 {
namespace {

// Divides by 1024 * 1024 and keeps one decimal, so 1572864 bytes read "1.5 MiB" and anything below
// about 52 thousand bytes reads "0.0 MiB". Even the largest 64-bit count needs 20 characters, so
// the 32-byte buffer cannot cut the text short.
std::string MiB(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

// The separator goes before each item but the first, so one item stands alone and an empty list
// gives empty text. Callers that want a word such as "none" must test for emptiness themselves.
std::string Joined(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : separator) + items[i];
  return text;
}

// Shared by the report and the summary so that both give the same verdict. The reason is the one
// Judge() stored, which is the first obstacle it met and not a list of all of them.
std::string LastLine(const CardReadiness& card) {
  return card.ready ? "Ready for the recorder" : "Not ready: " + card.reason;
}

// Shows the same facts that Judge() tests, in the same order, with NOT in capitals where one would
// keep the card from being ready. With the file at cluster 3 and the lowest data cluster also 3,
// the line says "at the lowest data cluster (3)"; at cluster 7 it names both numbers.
std::string ProfileLine(const ProfileOnCard& p) {
  if (!p.present) return "PROFILE.INI: none";
  std::string line = "PROFILE.INI: " + std::to_string(p.sizeBytes) + " bytes, ";
  line += p.firstAfterLabel ? "first after the label, " : "NOT first after the label, ";
  line += p.firstCluster == p.lowestDataCluster
              ? "at the lowest data cluster (" + std::to_string(p.firstCluster) + ")"
              : "at cluster " + std::to_string(p.firstCluster) + ", NOT the lowest data cluster (" +
                    std::to_string(p.lowestDataCluster) + ")";
  // Names are listed only for a collection that decoded as a whole; otherwise the line ends here,
  // after size and position.
  if (!p.wellFormed) return line + "; no profile collection";
  return line + "; " + std::to_string(p.names.size()) + " profiles: " + Joined(p.names, ", ");
}

// JSON string text: entry names from a card may hold any bytes; the JSON stays valid.
std::string Quoted(const std::string& text) {
  // The result brings its own quotation marks, so callers append it directly after the colon or
  // comma.
  return JsonQuoted(text);
}

// An empty list becomes "[]", so a reader of the JSON finds an array under the key in every case.
std::string QuotedList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "" : ",") + Quoted(items[i]);
  return out + "]";
}

// Returns a plain char pointer, which cannot be added to a string literal. That is why callers
// wrap it in std::string unless a std::string already stands to its left.
const char* Bool(bool value) {
  return value ? "true" : "false";
}

// These words are values in the JSON output, so changing one changes what its readers must look
// for. The switch has no default, which lets a compiler warn when a new kind is added without a
// name; the return after it covers such a value at run time.
const char* KindName(fat::FindingKind kind) {
  switch (kind) {
    case fat::FindingKind::kBootSector:
      return "bootSector";
    case fat::FindingKind::kReadError:
      return "readError";
    case fat::FindingKind::kBrokenChain:
      return "brokenChain";
    case fat::FindingKind::kCrossLink:
      return "crossLink";
    case fat::FindingKind::kBadEntry:
      return "badEntry";
    case fat::FindingKind::kOrphanLongName:
      return "orphanLongName";
    case fat::FindingKind::kFatCopiesDiffer:
      return "fatCopiesDiffer";
    case fat::FindingKind::kFreeCountWrong:
      return "freeCountWrong";
    case fat::FindingKind::kLostClusters:
      return "lostClusters";
  }
  return "other";
}

}  // namespace

// Facts are printed only as far as the check got: the fields for size, label, profile and play
// lists keep their defaults unless a FAT32 volume was found, so they are left out before that
// point.
std::string ReadinessReport(const CardReadiness& card) {
  std::string text;
  auto line = [&text](const std::string& l) { text += l + "\n"; };
  if (!card.readable) {
    line("The card cannot be read.");
  } else if (!card.fat32) {
    line("File system: not FAT32 with 512-byte sectors");
  } else {
    line("File system: FAT32, label \"" + card.label + "\"");
    line("Size: " + MiB(card.sizeBytes) + ", clusters of " + std::to_string(card.clusterBytes) +
         " bytes, free " + MiB(card.FreeBytes()) + " (" + std::to_string(card.freeClusters) +
         " clusters)");
    line(ProfileLine(card.profile));
    if (card.playLists.empty()) line("Play lists: none");
    for (const PlayListOnCard& list : card.playLists) {
      // A malformed list shows its size instead of its entries, and it also makes the card not
      // ready.
      if (!list.wellFormed)
        line("Play list " + list.name + ": " + std::to_string(list.sizeBytes) +
             " bytes, no play list");
      else
        line("Play list " + list.name + ": " + std::to_string(list.entries.size()) +
             (list.entries.size() == 1 ? " entry: " : " entries: ") + Joined(list.entries, ", "));
    }
    if (!card.otherEntries.empty()) line("Other entries: " + Joined(card.otherEntries, ", "));
    // This line is information only: Judge() does not count firmware against the card.
    line(card.firmwareFound
             ? "Firmware at card sector 4096: found (data outside any file: a firmware image, "
               "or what a deleted file left)"
             : "Firmware at card sector 4096: none");
  }
  // Stands outside the FAT32 branch because the check collects findings before it tries the mount,
  // so a readable card without a usable file system can have some too.
  if (card.readable) {
    if (card.findings.empty())
      line(
          "Consistency: FAT copies agree, FSInfo true, no cross-links, every chain in the "
          "data area");
    for (const fat::Finding& f : card.findings) line("Consistency: " + f.text);
  }
  // Must stay the last line: the header promises the verdict there.
  line(LastLine(card));
  return text;
}

// Unlike the terminal report, this writes every key whatever the state of the card; an unreadable
// card shows zeros, empty strings and empty arrays. Each key after the first brings its own
// leading comma, so a new one can be put anywhere after "card" without touching its neighbours.
std::string ReadinessJson(const CardReadiness& card, const std::string& cardPath) {
  std::string j = "{";
  j += "\"card\":" + Quoted(cardPath);
  j += ",\"readable\":" + std::string(Bool(card.readable));
  j += ",\"fat32\":" + std::string(Bool(card.fat32));
  j += ",\"label\":" + Quoted(card.label);
  j += ",\"sizeBytes\":" + std::to_string(card.sizeBytes);
  j += ",\"clusterBytes\":" + std::to_string(card.clusterBytes);
  j += ",\"freeClusters\":" + std::to_string(card.freeClusters);
  // The product is formed in 64 bits: 1000000 free clusters of 32768 bytes are 32768000000 bytes,
  // more than 32 bits hold.
  j += ",\"freeBytes\":" + std::to_string(card.FreeBytes());
  const ProfileOnCard& p = card.profile;
  j += ",\"profile\":{\"present\":" + std::string(Bool(p.present));
  j += ",\"firstAfterLabel\":" + std::string(Bool(p.firstAfterLabel));
  j += ",\"firstCluster\":" + std::to_string(p.firstCluster);
  j += ",\"lowestDataCluster\":" + std::to_string(p.lowestDataCluster);
  j += ",\"sizeBytes\":" + std::to_string(p.sizeBytes);
  j += ",\"wellFormed\":" + std::string(Bool(p.wellFormed));
  j += ",\"names\":" + QuotedList(p.names) + "}";
  j += ",\"playLists\":[";
  for (size_t i = 0; i < card.playLists.size(); ++i) {
    const PlayListOnCard& list = card.playLists[i];
    j += std::string(i == 0 ? "" : ",") + "{\"name\":" + Quoted(list.name) +
         ",\"sizeBytes\":" + std::to_string(list.sizeBytes) +
         ",\"wellFormed\":" + Bool(list.wellFormed) + ",\"entries\":" + QuotedList(list.entries) +
         "}";
  }
  j += "],\"otherEntries\":" + QuotedList(card.otherEntries);
  j += ",\"findings\":[";
  // The kind needs no escaping, since KindName() returns only plain letters. The text can quote
  // names from the card and has to go through Quoted().
  for (size_t i = 0; i < card.findings.size(); ++i)
    j += std::string(i == 0 ? "" : ",") + "{\"kind\":\"" + KindName(card.findings[i].kind) +
         "\",\"text\":" + Quoted(card.findings[i].text) + "}";
  j += "],\"firmwareFound\":" + std::string(Bool(card.firmwareFound));
  j += ",\"ready\":" + std::string(Bool(card.ready));
  j += ",\"reason\":" + Quoted(card.reason) + "}";
  return j;
}

// Gives one line, or two when a well-formed collection was read, with no line break at the end. A
// collection without records shows "Profiles: none" beside the verdict that refuses it.
std::string ReadinessSummary(const CardReadiness& card) {
  std::string text = "Card check: " + LastLine(card);
  if (card.profile.present && card.profile.wellFormed)
    text += "\nProfiles: " +
            (card.profile.names.empty() ? std::string("none") : Joined(card.profile.names, ", "));
  return text;
}

}  // namespace tk6200
