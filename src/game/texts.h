// The texts the game shows on the screen, in CP949, with the English a
// console without Korean gets instead. Kept together so that whatever must
// be able to show them (the page's font) takes them from here.
#pragma once

namespace texts {

// "  벽돌깨기 게임  ": the title on the top row.
constexpr char TITLE[] = "  \xBA\xAE\xB5\xB9\xB1\xFA\xB1\xE2 \xB0\xD4\xC0\xD3  ";
constexpr char TITLE_IN_ENGLISH[] = "  Brick Breaker  ";
constexpr char STATUS_FORMAT[] = "LifePoint = %d    Score = %d    //47102953 Quorvane";

// "게임에서 승리했습니다\n" and "게임에서 패배했습니다\n": the closing screen's message.
constexpr char WON_MESSAGE[] = "\xB0\xD4\xC0\xD3\xBF\xA1\xBC\xAD \xBD\xC2\xB8\xAE\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9\n";
constexpr char LOST_MESSAGE[] = "\xB0\xD4\xC0\xD3\xBF\xA1\xBC\xAD \xC6\xD0\xB9\xE8\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9\n";
constexpr char WON_IN_ENGLISH[] = "You won the game.\n";
constexpr char LOST_IN_ENGLISH[] = "You lost the game.\n";

}  // namespace texts
