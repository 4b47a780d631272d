#pragma once

/** The application's name and version as the device and the title bar see them. */
namespace AppInfo
{
inline constexpr const char* name = "Marovista";
inline constexpr const char* version = "2.6.10.9";
} // namespace AppInfo
