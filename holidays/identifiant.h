#pragma once

#include <string>
#include <string_view>

// "Lundi de Pentecôte" -> "lundi-de-pentecote": ASCII letters and digits joined by hyphens,
// accents dropped from the Latin-1 letters, anything else a separator.
std::string Identifiant(std::string_view nom);
