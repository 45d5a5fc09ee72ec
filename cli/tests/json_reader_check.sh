#!/bin/sh
# The JSON of balohraf-stats read by jq, a reader of its own: every line of --batch --json is
# one object; "error" is null or a string; a good class has the 25 keys in order, each value
# the number its text shows (read by jq, the decimal comma as a point), or null when the text
# is beyond the double range; a bad class has no results; the labels come back as written.
#
#   json_reader_check.sh BALOHRAF_STATS JQ CLASSES_CSV
set -eu
stats=$1
jq=$2
classes=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "json_reader_check: $*" >&2
    exit 1
}

keys='["grade_share_1","grade_share_2","grade_share_3","grade_share_4","grade_share_5",
"grade_share_6","grade_share_7","grade_share_8","grade_share_9","grade_share_10",
"grade_share_11","grade_share_12","level_count_initial","level_count_middle",
"level_count_sufficient","level_count_high","pupil_total","level_share_initial",
"level_share_middle","level_share_sufficient","level_share_high","mean_grade",
"result_coefficient","learning_coefficient","quality_coefficient"]'

# The results of one object as the rules above want them.
results_rule='
def shown: sub(","; ".") | tonumber;
def good_value: if .value == null then (.text | shown | isinfinite) else .value == (.text | shown) end;
def good_results($keys):
    if .error == null then (.results | keys_unsorted) == $keys and all(.results[]; good_value)
    else (.error | type) == "string" and .results == {} end;
'

# Every line on its own (-R reads raw lines, fromjson must take each whole).
batch() {
    separator=$1
    shift
    status=0
    "$stats" --batch --json --total "$@" >"$scratch/lines" 2>"$scratch/err" || status=$?
    [ "$status" -eq 1 ] || fail "--batch --json $*: exit $status, not 1"
    "$jq" -e -R -n --argjson keys "$keys" --arg separator "$separator" "$results_rule"'
        [inputs | fromjson] as $objects
        | ($objects | length) == 14
          and all($objects[]; keys_unsorted == ["label", "results", "error"])
          and all($objects[]; good_results($keys))
          and all($objects[].results[].text; contains($separator) or contains("E"))
          and ([$objects[].label] == ["5-А", "5-Б", "=1+1", "рядок \"у лапках\";\nз переносом",
               "дробові", "велика школа", "тисяча", "", "погана\ufffd", "переповнення", "межа",
               "від'\''ємна", "клітинок замало", "усього"])
          and ([$objects[] | .error | type] == ["null", "string", "null", "null", "null",
               "null", "null", "null", "string", "string", "null", "string", "string", "null"])
          and $objects[0].results.level_share_middle == {"value": 33.3, "text": ("33" + $separator + "30")}
          and $objects[5].results.pupil_total.value == 13300
          and $objects[10].results.pupil_total.value == null
    ' <"$scratch/lines" >/dev/null || fail "--batch --json $*: $(cat "$scratch/lines")"
}

batch . --decimal-separator=. "$classes"
# The same classes with a decimal comma: the texts change, the values do not.
sed 's/\([0-9]\)\.\([0-9]\)/\1,\2/g' "$classes" >"$scratch/comma.csv"
batch , --decimal-separator=, "$scratch/comma.csv"

# One class: an object with its results and a null error, or the message and what came first.
# The worked example from the tests' shared table: its counts, and its texts by key.
example="$(dirname "$0")/../../testdata/worked_example.tsv"
counts=$(awk -F '\t' '!/^#/ && NF == 3 && $1 <= 12 { print $3 }' "$example")
texts=$(awk -F '\t' '!/^#/ && NF == 3 && $1 > 12 {
    printf "%s\"%s\": \"%s\"", (n++ ? ", " : "{"), $2, $3 } END { print "}" }' "$example")
# shellcheck disable=SC2086 # the twelve counts, one argument each
"$stats" --json --decimal-separator=. $counts >"$scratch/single"
"$jq" -e --argjson keys "$keys" --argjson texts "$texts" "$results_rule"'good_results($keys)
          and .error == null and (.results | map_values(.text)) == $texts' \
    <"$scratch/single" >/dev/null || fail "--json: $(cat "$scratch/single")"
status=0
"$stats" --json --decimal-separator=. 1e308 1e308 0 0 0 0 0 0 0 0 0 0 >"$scratch/single" 2>/dev/null || status=$?
[ "$status" -eq 1 ] || fail "--json of an overflow: exit $status, not 1"
"$jq" -e '.error == "Floating point overflow." and (.results | length) == 12
          and .results.grade_share_1 == {"value": 50, "text": "50.00"}' \
    <"$scratch/single" >/dev/null || fail "--json of an overflow: $(cat "$scratch/single")"

# --grades: the journal beside the classes; each object also says how many were absent, a
# number where the line's marks were read and null where a bad mark stopped the reading; the
# good classes' results are those of --batch for the counts their grades make.
journal="$(dirname "$classes")/journal.csv"
status=0
"$stats" --grades --json --total --decimal-separator=. "$journal" >"$scratch/journal" 2>/dev/null || status=$?
[ "$status" -eq 1 ] || fail "--grades --json: exit $status, not 1"
printf '%s\n' "5-А;$(printf '%s;' $counts)" "5-Б;0;0;0;0;0;0;0;0;0;0;0;3" |
    sed 's/;$//' >"$scratch/counts.csv"
"$stats" --batch --json --decimal-separator=. "$scratch/counts.csv" >"$scratch/batch"
"$jq" -e -R -n --argjson keys "$keys" --slurpfile batch "$scratch/batch" "$results_rule"'
    [inputs | fromjson] as $objects
    | all($objects[]; keys_unsorted == ["label", "results", "error", "absent"])
      and all($objects[]; good_results($keys))
      and [$objects[] | .absent] == [2, 2, null, 2, null, 0, 4]
      and [$objects[] | .error | type] == ["null", "null", "string", "string", "string", "null", "null"]
      and $objects[0].results == $batch[0].results and $objects[1].results == $batch[1].results
      and $objects[6].label == "усього" and $objects[6].results.pupil_total.value == 36
' <"$scratch/journal" >/dev/null || fail "--grades --json: $(cat "$scratch/journal")"
echo "json_reader_check: all checks passed"
