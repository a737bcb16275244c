/*
 * Translates GUI texts through a fixed table with one row per English text and one column per
 * language. A language name becomes a code in LanguageCode and a column index in LanguageColumn,
 * while the text loses its trailing number in SplitNumber and finds its row in FindRow.
 * BuiltInGuiText joins column and row and puts the number back; IsBuiltInGuiTextOf goes the other
 * way and tests a text against the columns of one row. The tables are constexpr, so the calls
 * share no changing state and need no order.
 */
#include "common/languages/GuiTexts.h"

#include <array>
#include <cctype>

namespace taleon {

namespace {

// The languages, in the order of the columns of kTexts below.
struct LanguageNames {
    std::string_view code, englishName;
};
// An index into this array is also the index into Row::translated, so both must change together.
// English has no entry because its texts are the keys of the table. The codes are in lower case to
// match what LanguageCode returns.
constexpr std::array<LanguageNames, 7> kLanguages{{{"fr", "french"},
                                                   {"de", "german"},
                                                   {"es", "spanish"},
                                                   {"ja", "japanese"},
                                                   {"zh", "chinese"},
                                                   {"ko", "korean"},
                                                   {"ru", "russian"}}};

struct Row {
    std::string_view english;
    // A row with fewer than seven entries still compiles; the rest would be empty views, and
    // BuiltInGuiText would return an empty text instead of none.
    std::array<std::string_view, 7> translated;  // fr, de, es, ja, zh, ko, ru
};
// clang-format off
constexpr Row kTexts[] = {
    {"New Game", {"Nouvelle partie", "Neues Spiel", "Nueva partida", "ニューゲーム", "新游戏", "새 게임", "Новая игра"}},
    {"Load", {"Charger", "Laden", "Cargar", "ロード", "读取", "불러오기", "Загрузить"}},
    {"Save", {"Sauvegarder", "Speichern", "Guardar", "セーブ", "保存", "저장", "Сохранить"}},
    {"Settings", {"Paramètres", "Einstellungen", "Ajustes", "設定", "设置", "설정", "Настройки"}},
    {"Language", {"Langue", "Sprache", "Idioma", "言語", "语言", "언어", "Язык"}},
    {"Quit", {"Quitter", "Beenden", "Salir", "終了", "退出", "종료", "Выход"}},
    {"Back", {"Retour", "Zurück", "Volver", "戻る", "返回", "뒤로", "Назад"}},
    {"Slot", {"Emplacement", "Platz", "Ranura", "スロット", "存档", "슬롯", "Слот"}},
    {"Page", {"Page", "Seite", "Página", "ページ", "页", "페이지", "Страница"}},
    {"Resolution", {"Résolution", "Auflösung", "Resolución", "解像度", "分辨率", "해상도", "Разрешение"}},
    {"Quality", {"Qualité", "Qualität", "Calidad", "画質", "画质", "품질", "Качество"}},
    {"Full screen", {"Plein écran", "Vollbild", "Pantalla completa", "フルスクリーン", "全屏", "전체 화면", "Полный экран"}},
    {"Volume", {"Volume", "Lautstärke", "Volumen", "音量", "音量", "음량", "Громкость"}},
    {"Effects", {"Effets", "Effekte", "Efectos", "効果音", "音效", "효과음", "Эффекты"}},
    {"Music", {"Musique", "Musik", "Música", "音楽", "音乐", "음악", "Музыка"}},
    {"Text speed", {"Vitesse du texte", "Textgeschwindigkeit", "Velocidad del texto", "文字速度", "文字速度", "텍스트 속도", "Скорость текста"}},
    {"Auto-forward", {"Avance auto", "Auto-Weiter", "Avance automático", "オート待ち時間", "自动前进", "자동 진행", "Автопрокрутка"}},
    {"Skip all text", {"Passer tout le texte", "Allen Text überspringen", "Saltar todo el texto", "未読もスキップ", "跳过所有文本", "모든 텍스트 건너뛰기", "Пропускать весь текст"}},
    {"Change", {"Changer", "Ändern", "Cambiar", "変更", "更改", "변경", "Изменить"}},
    {"Apply", {"Appliquer", "Übernehmen", "Aplicar", "適用", "应用", "적용", "Применить"}},
    {"Log", {"Journal", "Verlauf", "Historial", "ログ", "记录", "기록", "Журнал"}},
    {"Close", {"Fermer", "Schließen", "Cerrar", "閉じる", "关闭", "닫기", "Закрыть"}},
    {"Auto", {"Auto", "Auto", "Auto", "オート", "自动", "자동", "Авто"}},
    {"Main menu", {"Menu principal", "Hauptmenü", "Menú principal", "タイトルへ", "主菜单", "메인 메뉴", "Главное меню"}},
    {"Yes", {"Oui", "Ja", "Sí", "はい", "是", "예", "Да"}},
    {"No", {"Non", "Nein", "No", "いいえ", "否", "아니요", "Нет"}},
    {"Quit the game?", {"Quitter le jeu ?", "Das Spiel beenden?", "¿Salir del juego?", "ゲームを終了しますか？", "退出游戏？", "게임을 종료할까요?", "Выйти из игры?"}},
    {"Return to the main menu? What was not saved is lost.",
     {"Revenir au menu principal ? Ce qui n'a pas été sauvegardé sera perdu.",
      "Zurück zum Hauptmenü? Was nicht gespeichert wurde, geht verloren.",
      "¿Volver al menú principal? Lo que no se haya guardado se perderá.",
      "タイトルに戻りますか？セーブしていない進行は失われます。",
      "返回主菜单？未保存的进度将会丢失。",
      "메인 메뉴로 돌아갈까요? 저장하지 않은 진행은 사라집니다.",
      "Вернуться в главное меню? Несохранённое будет потеряно."}},
    {"Overwrite this save?", {"Écraser cette sauvegarde ?", "Diesen Spielstand überschreiben?", "¿Sobrescribir esta partida?", "このセーブを上書きしますか？", "覆盖此存档？", "이 저장을 덮어쓸까요?", "Перезаписать это сохранение?"}},
    {"-empty-", {"-vide-", "-leer-", "-vacío-", "-空き-", "-空-", "-비어 있음-", "-пусто-"}},
};
// clang-format on

}  // namespace

std::string LanguageCode(std::string_view language);

namespace {

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values other than EOF, which bytes of UTF-8 text can be where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// None for English as well as for unknown languages, as "en" is not in kLanguages.
std::optional<size_t> LanguageColumn(std::string_view language) {
    const std::string code = LanguageCode(language);
    for (size_t i = 0; i < kLanguages.size(); ++i)
        if (code == kLanguages[i].code) return i;
    return std::nullopt;
}

// The match is exact, case and punctuation included. The pointer leads into the constant table and
// stays valid for the whole run.
const Row* FindRow(std::string_view english) {
    for (const Row& row : kTexts)
        if (row.english == english) return &row;
    return nullptr;
}

// "Slot 3" as "Slot" and " 3"; a text without a number at its end as itself.
std::pair<std::string_view, std::string_view> SplitNumber(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(text[end - 1]))) --end;
    // "Slot 3" stops with end at 5 and a space at index 4, giving "Slot" and " 3". Requiring end
    // to be at least 2 keeps the base from being empty (" 3" stays whole) and, for "12", where end
    // reaches 0, stops the read before the first character.
    if (end == text.size() || end < 2 || text[end - 1] != ' ') return {text, {}};
    return {text.substr(0, end - 1), text.substr(end - 1)};
}

}  // namespace

std::string LanguageCode(std::string_view language) {
    const std::string name = Lower(language);
    if (name == "english") return "en";
    for (const LanguageNames& l : kLanguages)
        if (name == l.englishName) return std::string(l.code);
    // Without a separator find_first_of gives npos and substr keeps the whole name, so an unknown
    // "Klingon" comes back as "klingon", not as an error.
    return name.substr(0, name.find_first_of("-_"));
}

std::optional<std::string> BuiltInGuiText(std::string_view language, std::string_view english) {
    const auto column = LanguageColumn(language);
    if (!column) return std::nullopt;
    const auto [base, number] = SplitNumber(english);
    const Row* row = FindRow(base);
    if (row == nullptr) return std::nullopt;
    // The number part still holds its leading space, so "Slot 3" in French is "Emplacement" plus "
    // 3". It is empty for a text without a number.
    return std::string(row->translated[*column]) + std::string(number);
}

// The direct comparison comes first so that a text without a row still matches itself.
bool IsBuiltInGuiTextOf(std::string_view english, std::string_view text) {
    if (text == english) return true;
    const auto [base, number] = SplitNumber(english);
    const Row* row = FindRow(base);
    if (row == nullptr) return false;
    // The length test must come first: substr throws when its start lies past the end of the text.
    // For "Slot 3", "Platz 3" passes with 5 + 2 = 7 characters, then both parts are compared in
    // place.
    for (std::string_view t : row->translated)
        if (text.size() == t.size() + number.size() && text.substr(0, t.size()) == t && text.substr(t.size()) == number)
            return true;
    return false;
}

}  // namespace taleon
