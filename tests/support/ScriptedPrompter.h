#pragma once
// The store's prompter in tests: answers from a script, and records every question asked.
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/core/StorePrompter.h"

namespace qv::test {

class ScriptedPrompter final : public StorePrompter {
public:
    /// Answers of the next alerts, by button text; an alert with no scripted answer is dismissed: it takes
    /// its escape button (the last unless it names another).
    std::deque<std::string> alertAnswers;
    /// Whether the check box of the next alerts that have one is ticked; none scripted: unticked.
    std::deque<bool> checkBoxAnswers;
    /// Answers of the next text questions; nothing (or none scripted) cancels.
    std::deque<std::optional<std::string>> textAnswers;
    /// Answers of the next questions with several fields, one text per field; nothing cancels.
    std::deque<std::optional<std::vector<std::string>>> textsAnswers;
    std::deque<std::optional<std::filesystem::path>> openAnswers;
    /// Runs in place of the next single-file panels (a real dialog, say); its answer is taken.
    std::function<std::optional<std::filesystem::path>(const StoreFilePanel&)> openFileShown;
    std::deque<std::optional<std::filesystem::path>> saveAnswers;
    /// Answers of the next multiple-file panels; none scripted falls back to one file of openAnswers.
    std::deque<std::optional<std::vector<std::filesystem::path>>> openFilesAnswers;

    std::vector<StoreAlert> alertsAsked;
    std::vector<StoreTextPrompt> textsAsked;
    std::vector<StoreFilePanel> panelsShown;
    std::vector<std::filesystem::path> revealed;

    int alert(const StoreAlert& a) override {
        alertsAsked.push_back(a);
        const int last = a.buttons.empty() ? 0 : a.escapeButton.value_or(int(a.buttons.size()) - 1);
        if (alertAnswers.empty()) return last;
        const std::string answer = alertAnswers.front();
        alertAnswers.pop_front();
        for (std::size_t i = 0; i < a.buttons.size(); ++i)
            if (a.buttons[i] == answer) return int(i);
        return last;
    }
    StoreAlertAnswer alertWithCheckBox(const StoreAlert& a) override {
        StoreAlertAnswer answer{alert(a), false};
        if (!checkBoxAnswers.empty()) {
            answer.checked = checkBoxAnswers.front();
            checkBoxAnswers.pop_front();
        }
        return answer;
    }
    std::optional<std::string> askText(const StoreTextPrompt& t) override {
        textsAsked.push_back(t);
        if (textAnswers.empty()) return std::nullopt;
        auto a = textAnswers.front();
        textAnswers.pop_front();
        return a;
    }
    std::optional<std::vector<std::string>> askTexts(const StoreTextPrompt& t) override {
        textsAsked.push_back(t);
        if (textsAnswers.empty()) return std::nullopt;
        auto a = textsAnswers.front();
        textsAnswers.pop_front();
        return a;
    }
    std::optional<std::filesystem::path> openFile(const StoreFilePanel& p) override {
        panelsShown.push_back(p);
        if (openFileShown) return openFileShown(p);
        if (openAnswers.empty()) return std::nullopt;
        auto a = openAnswers.front();
        openAnswers.pop_front();
        return a;
    }
    std::optional<std::filesystem::path> saveFile(const StoreFilePanel& p) override {
        panelsShown.push_back(p);
        if (saveAnswers.empty()) return std::nullopt;
        auto a = saveAnswers.front();
        saveAnswers.pop_front();
        return a;
    }
    std::optional<std::vector<std::filesystem::path>> openFiles(const StoreFilePanel& p) override {
        if (openFilesAnswers.empty()) return StorePrompter::openFiles(p);
        panelsShown.push_back(p);
        auto a = openFilesAnswers.front();
        openFilesAnswers.pop_front();
        return a;
    }
    void reveal(const std::filesystem::path& path) override { revealed.push_back(path); }
};

} // namespace qv::test
