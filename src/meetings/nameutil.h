#pragma once
// Meeting names ("SA2#165", "RAN2#127b") from 3GPP meeting folder names.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nameutil {

inline const std::vector<std::string> SA_WGS = {"SP", "S1", "S2", "S3", "S4", "S5", "S6"};
inline const std::vector<std::string> CT_WGS = {"CP", "C1", "C3", "C4", "C6"};
inline const std::vector<std::string> RAN_WGS = {"RP", "R1", "R2", "R3", "R4", "R5"};
// The order in which the folder patterns are tried.
extern const std::vector<std::string> WGS;

extern const std::map<std::string, std::string> NICKNAME;
extern const std::map<std::string, std::string> RE_FOLDER;

std::optional<std::string> mnamefromfoldername(const std::string &name);
std::string remove_prepending_zero(const std::string &mnumber);
bool isBisMeeting(const std::string &suffix);
bool isAdhocMeeting(const std::string &suffix);

} // namespace nameutil
