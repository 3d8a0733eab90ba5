// pref_file.cpp - parsing, updating and saving the preference file (see pref_file.h).
#include "settings/pref_file.h"

#include "files/file_access.h"

namespace glintra {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

std::string_view SkipLeadingBlanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    return s.substr(i);
}

std::string_view DropTrailingBlanks(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1])) --n;
    return s.substr(0, n);
}

// A piece of `text` given as a view into it.
PrefTextPiece PieceOf(std::string_view text, std::string_view part) {
    return {std::uint32_t(part.data() - text.data()), std::uint32_t(part.size())};
}

// One line of `text` (without its line end) as an entry, or nothing for a blank line.
std::optional<PrefEntry> ParseLine(std::string_view text, std::string_view line) {
    line = SkipLeadingBlanks(line);
    // A line of nothing but spaces and tabs reads as blank, like an empty line; as a key
    // line it would come back as a bare " = ".
    if (line.empty()) return std::nullopt;
    PrefEntry entry;
    if (line[0] == ';') {
        entry.kind = PrefEntry::Kind::kComment;
        std::string_view comment = line.substr(1);
        if (!comment.empty() && comment[0] == ' ') comment.remove_prefix(1);
        entry.name = PieceOf(text, comment);
    } else if (line[0] == '[') {
        entry.kind = PrefEntry::Kind::kGroup;
        std::string_view name = line.substr(1);
        name = name.substr(0, name.find(']'));
        entry.name = PieceOf(text, name);
    } else {
        entry.kind = PrefEntry::Kind::kKey;
        const std::size_t eq = line.find('=');
        entry.name = PieceOf(text, DropTrailingBlanks(line.substr(0, eq)));
        if (eq != std::string_view::npos) {
            entry.value = PieceOf(text, SkipLeadingBlanks(line.substr(eq + 1)));
        }
    }
    return entry;
}

// Calls `visit` with every line of `text`, without its line end. CR, LF and CR LF all end
// a line; the empty lines between the two halves of CR LF are blank and carry no entry.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        visit(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

PrefDocument PrefDocument::Parse(std::string_view bytes, const AnsiDecoder& decode) {
    PrefDocument doc;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == kByteOrderMark) {
        doc.bom_ = true;
        doc.text_ = bytes.substr(3);
    } else if (!bytes.empty()) {
        doc.bom_ = true;
        doc.text_ = decode ? decode(bytes) : std::string(bytes);
    }
    if (doc.text_.size() > UINT32_MAX) doc.text_.resize(UINT32_MAX);
    const std::string_view text = doc.text_;
    // Counted first, so that the entries take exactly the room they need.
    std::size_t count = 0;
    ForEachLine(text, [&](std::string_view line) { count += !SkipLeadingBlanks(line).empty(); });
    doc.entries_.reserve(count);
    ForEachLine(text, [&](std::string_view line) {
        if (auto entry = ParseLine(text, line)) doc.entries_.push_back(*entry);
    });
    return doc;
}

PrefTextPiece PrefDocument::AppendText(std::string_view s) {
    const PrefTextPiece piece{std::uint32_t(text_.size()), std::uint32_t(s.size())};
    text_ += s;
    return piece;
}

PrefDocument PrefDocument::Empty() {
    PrefDocument doc;
    doc.bom_ = true;
    return doc;
}

std::string PrefDocument::Serialize() const {
    std::size_t size = bom_ ? kByteOrderMark.size() + kLineEnd.size() : 0;
    for (const PrefEntry& e : entries_) size += e.name.size + e.value.size + 7;
    std::string out;
    out.reserve(size);
    if (bom_) {
        out += kByteOrderMark;
        out += kLineEnd;
    }
    bool seen_group = false;
    for (const PrefEntry& e : entries_) {
        switch (e.kind) {
            case PrefEntry::Kind::kGroup:
                if (seen_group) out += kLineEnd;
                seen_group = true;
                out += '[';
                out += Text(e.name);
                out += ']';
                break;
            case PrefEntry::Kind::kKey:
                out += Text(e.name);
                out += " = ";
                out += Text(e.value);
                break;
            case PrefEntry::Kind::kComment:
                out += "; ";
                out += Text(e.name);
                break;
        }
        out += kLineEnd;
    }
    return out;
}

std::optional<std::size_t> PrefDocument::FindGroup(std::string_view group) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const PrefEntry& e = entries_[i];
        if (e.kind == PrefEntry::Kind::kGroup && SameIgnoringCase(Text(e.name), group)) return i;
    }
    return std::nullopt;
}

// Index of the next group line after `group_index`, or the end of the entries.
std::size_t PrefDocument::GroupEnd(std::size_t group_index) const {
    std::size_t i = group_index + 1;
    while (i < entries_.size() && entries_[i].kind != PrefEntry::Kind::kGroup) ++i;
    return i;
}

std::optional<std::size_t> PrefDocument::FindKey(std::string_view key) const {
    if (!selected_) return std::nullopt;
    const std::size_t end = GroupEnd(*selected_);
    for (std::size_t i = *selected_ + 1; i < end; ++i) {
        const PrefEntry& e = entries_[i];
        if (e.kind == PrefEntry::Kind::kKey && SameIgnoringCase(Text(e.name), key)) return i;
    }
    return std::nullopt;
}

void PrefDocument::SelectGroup(std::string_view group) {
    selected_name_ = group;
    selected_ = FindGroup(group);
}

std::string PrefDocument::ReadText(std::string_view key, std::string_view fallback) const {
    if (auto i = FindKey(key)) return std::string(Text(entries_[*i].value));
    return std::string(fallback);
}

void PrefDocument::WriteText(std::string_view key, std::string_view value) {
    if (!selected_) {
        selected_ = entries_.size();
        entries_.push_back({AppendText(selected_name_), {}, PrefEntry::Kind::kGroup});
    }
    if (auto i = FindKey(key)) {
        entries_[*i].name = AppendText(key);
        entries_[*i].value = AppendText(value);
        return;
    }
    const auto at = entries_.begin() + std::ptrdiff_t(GroupEnd(*selected_));
    entries_.insert(at, PrefEntry{AppendText(key), AppendText(value), PrefEntry::Kind::kKey});
}

bool SavePrefBytes(PrefFileHandle& file, std::string_view bytes) {
    // A folder the user may not write to still lets a writable file be saved in place.
    if (!file.MakeTemp()) return file.OverwriteInPlace(bytes);
    if (file.WriteTemp(bytes) && file.FlushTemp() && file.ReplaceWithTemp()) return true;
    file.RemoveTemp();
    return false;
}

bool PrefFile::Open(const std::string& path, PrefAccess access) {
    Close();
    open_error_.clear();
    bool read_only = true;
    auto handle = storage_.Open(path, access, read_only);
    if (!handle) {
        open_error_ = storage_.WhyNotUsable(path);
        return false;
    }
    std::string bytes;
    if (!handle->ReadAll(bytes) || bytes.size() > kMaxPrefFileBytes) {
        open_error_ = bytes.size() > kMaxPrefFileBytes
                          ? "is larger than " + SizeInWords(kMaxPrefFileBytes)
                          : "cannot be read";
        return false;
    }
    doc_ =
        PrefDocument::Parse(bytes, [this](std::string_view s) { return storage_.AnsiToUtf8(s); });
    handle_ = std::move(handle);
    read_only_ = read_only || access == PrefAccess::kReadOnly;
    must_save_ = false;
    return true;
}

bool PrefFile::Create(const std::string& path) {
    Close();
    // A file of another kind, or too large to be a preference file, stays as it is.
    if (!storage_.WhyNotUsable(path).empty()) return false;
    auto handle = storage_.Create(path);
    if (!handle) return false;
    doc_ = PrefDocument::Empty();
    handle_ = std::move(handle);
    read_only_ = false;
    must_save_ = true;
    return true;
}

void PrefFile::WriteText(std::string_view key, std::string_view value) {
    if (!handle_) return;
    doc_.WriteText(key, value);
    must_save_ = true;
}

bool PrefFile::Close() {
    if (!handle_) return true;
    bool ok = true;
    if (must_save_ && !read_only_) {
        // The rewrite can be larger than what was read (short lines gain " = " and CR LF).
        // A file over the reading limit would be refused by the next open, so such a
        // rewrite is not saved and the old file stays as it is.
        const std::string bytes = doc_.Serialize();
        ok = bytes.size() <= kMaxPrefFileBytes && SavePrefBytes(*handle_, bytes);
    }
    handle_.reset();
    doc_ = PrefDocument{};
    read_only_ = false;
    must_save_ = false;
    return ok;
}

}  // namespace glintra
