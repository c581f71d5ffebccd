#pragma once

#include <QString>

#include <functional>

// The find-next of the readers' name searches over count candidates: the
// first match at or after start; at the end the question "Поиск завершен.
// Начать сначала?" and, on Yes, the search again from the first candidate.
// Returns the match's position or -1. When that second pass over everything
// finds nothing either, the search ends without asking again (nothing can
// match).
int FindNextWithQuestion(int count, int start, const std::function<bool(int position)> &matches);

// The question asked at the end of the candidates.
QString SearchFinishedQuestion();
