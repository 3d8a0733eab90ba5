// fake_pref_storage.h - an in-memory PrefStorage for tests of the preference and preset
// files. Files are byte strings by name; a file can be marked read-only, opening or
// creating can be refused, and any step of a save can be made to fail. A failing write
// leaves half of its bytes behind, as a full disk would.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "settings/pref_storage.h"

namespace glintra::test_support {

enum class SaveStep { kNone, kMakeTemp, kWriteTemp, kFlushTemp, kReplace, kInPlace };

class FakePrefStorage final : public PrefStorage {
  public:
    std::map<std::string, std::string> files;
    std::set<std::string> read_only;  // opened for reading only
    bool refuse_open = false;
    bool refuse_create = false;
    SaveStep fail_at = SaveStep::kNone;

    // What happened, for the tests to check.
    int saves = 0;        // successful replacements and in-place rewrites
    int temps_alive = 0;  // temporary files made and not yet replaced or removed
    PrefAccess last_access = PrefAccess::kUpdate;

    std::unique_ptr<PrefFileHandle> Open(const std::string& path, PrefAccess access,
                                         bool& ro) override {
        last_access = access;
        if (refuse_open || !files.count(path)) return nullptr;
        ro = access == PrefAccess::kReadOnly || read_only.count(path) > 0;
        return std::make_unique<Handle>(*this, path);
    }

    std::unique_ptr<PrefFileHandle> Create(const std::string& path) override {
        if (refuse_create) return nullptr;
        files.try_emplace(path);  // a missing file appears, empty; an existing one stays
        return std::make_unique<Handle>(*this, path);
    }

  private:
    class Handle final : public PrefFileHandle {
      public:
        Handle(FakePrefStorage& s, std::string path) : s_(s), path_(std::move(path)) {}
        ~Handle() override { RemoveTemp(); }

        bool ReadAll(std::string& bytes) override {
            bytes = s_.files[path_];
            return true;
        }
        bool OverwriteInPlace(std::string_view bytes) override {
            if (s_.fail_at == SaveStep::kInPlace) {
                s_.files[path_] = std::string(bytes.substr(0, bytes.size() / 2));
                return false;
            }
            s_.files[path_] = std::string(bytes);
            ++s_.saves;
            return true;
        }
        bool MakeTemp() override {
            if (s_.fail_at == SaveStep::kMakeTemp) return false;
            has_temp_ = true;
            temp_.clear();
            ++s_.temps_alive;
            return true;
        }
        bool WriteTemp(std::string_view bytes) override {
            if (s_.fail_at == SaveStep::kWriteTemp) {
                temp_ += bytes.substr(0, bytes.size() / 2);
                return false;
            }
            temp_ += bytes;
            return true;
        }
        bool FlushTemp() override { return s_.fail_at != SaveStep::kFlushTemp; }
        bool ReplaceWithTemp() override {
            if (s_.fail_at == SaveStep::kReplace) return false;
            s_.files[path_] = temp_;
            has_temp_ = false;
            --s_.temps_alive;
            ++s_.saves;
            return true;
        }
        void RemoveTemp() override {
            if (has_temp_) --s_.temps_alive;
            has_temp_ = false;
        }

      private:
        FakePrefStorage& s_;
        std::string path_;
        std::string temp_;
        bool has_temp_ = false;
    };
};

}  // namespace glintra::test_support
