// A page of a class journal as a teacher copies it for the paste command, shared by the
// offscreen and the X server's tests: a header row with dates, a «№» column, the pupils'
// names, an earlier test's grades before this one's, empty cells, two pupils absent (their
// marks in either letter case) and a line without any mark. 28 pupils wrote, 30 are on the
// roll.
#pragma once

#include <array>

namespace balohraf::testing {

inline constexpr char kJournalTable[] = "№\tУчень\t05.03\t12.03\n"
                                        "1\tАндрієнко Анна\t8\t3\n"
                                        "2\tБондар Богдан\t3\t7\n"
                                        "3\tВасиленко Віра\t\t9\n"
                                        "4\tГончар Григорій\t\t5\n"
                                        "5\tДмитренко Дарина\t12\tн\n"
                                        "6\tЄременко Євген\t7\t8\n"
                                        "7\tЖук Жанна\t2\t12\n"
                                        "8\tЗінченко Захар\t\t6\n"
                                        "9\tІваненко Ірина\t4\t9\n"
                                        "10\tКравець Кирило\t11\t5\n"
                                        "11\tЛисенко Леся\t6\t7\n"
                                        "12\tМельник Марко\t\t11\n"
                                        "13\tНазаренко Ніна\t8\t6\n"
                                        "14\tОстапенко Олег\t3\t9\n"
                                        "15\tПавленко Поліна\t10\t5\n"
                                        "16\tРуденко Роман\t\t7\n"
                                        "17\tСавченко Софія\t12\t11\n"
                                        "18\tТкаченко Тарас\t7\t6\n"
                                        "19\tУжва Уляна\t2\tН/А\n"
                                        "20\tФесенко Федір\t\t8\n"
                                        "21\tХарченко Христина\t4\t4\n"
                                        "22\tЦимбал Цвітана\t11\t7\n"
                                        "23\tЧорновол Чеслав\t6\t10\n"
                                        "24\tШевченко Шарлота\t\t6\n"
                                        "25\tЩербак Щасний\t8\t8\n"
                                        "26\tЮрченко Юлія\t3\t4\n"
                                        "27\tЯковенко Ярема\t10\t7\n"
                                        "28\tАнтоненко Олена\t\t10\n"
                                        "29\tБойко Іван\t12\t6\n"
                                        "30\tГриценко Оксана\t7\t8\n"
                                        "31\tЯрошенко Ярослав\t\t\n";

// Its pupils per grade, grade 1 first, as the preview shows them and the paste writes them.
inline constexpr std::array<const char*, 12> kJournalCounts = {"0", "0", "1", "2", "3", "5",
                                                               "5", "4", "3", "2", "2", "1"};
inline constexpr char kJournalAbsent[] = "Відсутні: 2";
inline constexpr char kJournalSkipped[] =
    "Пропущено рядків без оцінки: 2, перший: «№ Учень 05.03 12.03»";
inline constexpr char kJournalIntro[] =
    "Прочитано учнів: 30. «Гаразд» запише кількість учнів з кожною оцінкою в поля балів.";

} // namespace balohraf::testing
