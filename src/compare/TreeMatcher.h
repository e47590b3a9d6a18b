// The walk behind Compare: both trees depth first, side by side, matching each
// folder's files and sub-folders by name.
//
// Two listings of one folder usually come in the same order (two scans of an
// unchanged folder list it alike), so names are first compared pairwise; from
// the first pair that differs on, the rest of the old listing goes into a small
// hash table and the new names are looked up in it. The table and the other
// scratch lists are reused from folder to folder, so the walk allocates only
// for what it keeps.
//
// A folder's record is made when the walk enters it and dropped again when the
// walk leaves it with nothing changed beneath; records therefore come in
// depth-first order, each before everything beneath it.
#pragma once

#include "Comparison.h"

#include <string>
#include <string_view>
#include <vector>

namespace qs::compare {

class TTreeMatcher
{
public:
    explicit TTreeMatcher(const TScanContext *context) : FContext(context) {}
    TComparison Run(const TDirNode &oldRoot, const TDirNode &newRoot);

private:
    struct TStep
    {
        const TDirNode *Old; // nullptr: only in the new tree
        const TDirNode *New; // nullptr: only in the old tree
        quint32 Parent;      // the parent's record
        quint32 Record;      // set on the step that leaves a folder
        bool Leave;
    };

    void Enter(const TStep &step);
    void Leave(quint32 record);
    void MatchFiles(const TDirNode *oldDir, const TDirNode *newDir, quint32 record);
    void PushChildren(const TDirNode *oldDir, const TDirNode *newDir, quint32 record);
    void AddFile(quint32 record, std::string_view name, qint64 oldSize, qint64 newSize,
                 TChange kind);
    quint32 AddName(std::string_view name);
    // The key a sub-folder is matched by: its name, or its path when it keeps
    // its own (a drive under a top that stands for several).
    std::string_view FolderKey(const TDirNode &dir, std::string &scratch) const;

    // Fills FTable with the indexes of FOldKeys; Find returns the first
    // unmatched one with that key, or -1.
    void BuildTable();
    qint64 Find(std::string_view key);

    const TScanContext *FContext;
    TComparison FOut;
    std::vector<TStep> FSteps;

    // Scratch of one folder's matching, reused.
    std::vector<std::string_view> FOldKeys;
    std::vector<std::string_view> FNewKeys;
    std::vector<bool> FMatched;
    std::vector<quint32> FTable; // slot -> old index + 1; 0 is empty
    std::vector<std::string> FPathKeys;
};

} // namespace qs::compare
