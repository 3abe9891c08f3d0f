// Writes lib/zel/txt/unicode/CharDataTables.cpp: the two-stage property tables of the Unicode
// Character Database 5.1.0.
//
// Run by hand, never by the build (the data comes from the npm registry):
//   npm install --prefix /tmp/ucd51 @unicode/unicode-5.1.0
//   node tools/unicode/gen_char_data.mjs /tmp/ucd51/node_modules/@unicode/unicode-5.1.0 \
//        lib/zel/txt/unicode/CharDataTables.cpp
//
// Record numbers follow the first code point that uses them, and index pages the first page that
// needs them, so the output only changes when the data does.

import { renameSync, rmSync, writeFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import path from 'node:path';

const USAGE = 'usage: node gen_char_data.mjs <unicode-5.1.0 package folder> <output .cpp>';
const [, , ucd_dir, out_path] = process.argv;
if (ucd_dir === '--help' || ucd_dir === '-h')
{
    console.log(USAGE);
    process.exit(0);
}
if (!ucd_dir || !out_path)
{
    console.error(USAGE);
    process.exit(2);
}

const NBR_CP = 0x110000;
const PAGE_LEN = 256;
const NBR_PAGES = NBR_CP / PAGE_LEN;

async function load(rel)
{
    const url = pathToFileURL(path.join(path.resolve(ucd_dir), rel)).href;
    return (await import(url)).default;
}

// Property value name of the package -> code stored in the record. Every code point must end up
// with a value, except bidi, which the package leaves out for unassigned code points.
async function fill(prop, names)
{
    const arr = new Int32Array(NBR_CP).fill(-1);
    for (const [name, code] of Object.entries(names))
    {
        for (const r of await load(`${prop}/${name}/ranges.mjs`))
        {
            for (let c = r.begin; c < r.end; ++c) arr[c] = code;
        }
    }
    return arr;
}

const CN = 100;
const categ = await fill('General_Category', {
    Uppercase_Letter: 0, Lowercase_Letter: 1, Titlecase_Letter: 2, Modifier_Letter: 3,
    Other_Letter: 4, Nonspacing_Mark: 16, Spacing_Mark: 17, Enclosing_Mark: 18,
    Decimal_Number: 32, Letter_Number: 33, Other_Number: 34, Connector_Punctuation: 48,
    Dash_Punctuation: 49, Open_Punctuation: 50, Close_Punctuation: 51, Initial_Punctuation: 52,
    Final_Punctuation: 53, Other_Punctuation: 54, Math_Symbol: 64, Currency_Symbol: 65,
    Modifier_Symbol: 66, Other_Symbol: 67, Space_Separator: 80, Line_Separator: 81,
    Paragraph_Separator: 82, Control: 96, Format: 97, Surrogate: 98, Private_Use: 99,
    Unassigned: CN,
});
const line = await fill('Line_Break', {
    Open_Punctuation: 0, Close_Punctuation: 1, Quotation: 2, Glue: 3, Nonstarter: 4,
    Exclamation: 5, Break_Symbols: 6, Infix_Numeric: 7, Prefix_Numeric: 8, Postfix_Numeric: 9,
    Numeric: 10, Alphabetic: 11, Ideographic: 12, Inseparable: 13, Hyphen: 14, Break_After: 15,
    Break_Before: 16, Break_Both: 17, ZWSpace: 18, Combining_Mark: 19, Word_Joiner: 20, H2: 21,
    H3: 22, JL: 23, JV: 24, JT: 25, Complex_Context: 26, Space: 27, Mandatory_Break: 29,
    Carriage_Return: 30, Line_Feed: 31, Next_Line: 32, Contingent_Break: 33, Surrogate: 34,
    Ambiguous: 35, Unknown: 36,
});
const grapheme = await fill('Grapheme_Cluster_Break', {
    Other: 0, CR: 1, LF: 2, Control: 3, Extend: 4, Prepend: 5, SpacingMark: 6, L: 7, V: 8, T: 9,
    LV: 10, LVT: 11,
});
const word = await fill('Word_Break', {
    Other: 0, CR: 1, LF: 2, Newline: 3, Extend: 4, Format: 5, Katakana: 6, ALetter: 7,
    MidLetter: 8, MidNum: 9, MidNumLet: 10, Numeric: 11, ExtendNumLet: 12,
});
const bidi = await fill('Bidi_Class', {
    Left_To_Right: 0, Left_To_Right_Embedding: 1, Left_To_Right_Override: 2, Right_To_Left: 3,
    Arabic_Letter: 4, Right_To_Left_Embedding: 5, Right_To_Left_Override: 6,
    Pop_Directional_Format: 7, European_Number: 8, European_Separator: 9,
    European_Terminator: 10, Arabic_Number: 11, Common_Separator: 12, Nonspacing_Mark: 13,
    Boundary_Neutral: 14, Paragraph_Separator: 15, Segment_Separator: 16, White_Space: 17,
    Other_Neutral: 18,
});
const upper = await load('Simple_Case_Mapping/Uppercase/code-points.mjs');
const lower = await load('Simple_Case_Mapping/Lowercase/code-points.mjs');
const title = await load('Simple_Case_Mapping/Titlecase/code-points.mjs');

for (const [name, arr] of [['category', categ], ['line', line], ['grapheme', grapheme],
                           ['word', word]])
{
    const c = arr.indexOf(-1);
    if (c >= 0) throw new Error(`${name}: no value for U+${c.toString(16)}`);
}

// The package has no digit values; decimal digits come in runs of ten from 0 to 9.
const digit = new Uint8Array(NBR_CP);
for (let c = 0, run = -1; c <= NBR_CP; ++c)
{
    if (c < NBR_CP && categ[c] === 32)
    {
        if (run < 0) run = c;
        digit[c] = (c - run) % 10;
    }
    else if (run >= 0)
    {
        if ((c - run) % 10 !== 0) throw new Error(`digit run at U+${run.toString(16)} not of ten`);
        run = -1;
    }
}

const DEFAULT_REC = [0, 0, 0, 0, CN, 0, 36, 0, 18];
const rec_list = [DEFAULT_REC];
const rec_map = new Map([[DEFAULT_REC.join(','), 0]]);
const rec_of = new Int32Array(NBR_CP);
let nbr_assigned = 0;
for (let c = 0; c < NBR_CP; ++c)
{
    if (categ[c] === CN) continue;  // unassigned: default record
    if (categ[c] !== 98 && categ[c] !== 99) ++nbr_assigned;
    const map = (m) => { const v = m.get(c); return (v === undefined || v === c) ? 0 : v; };
    const rec = [map(upper), map(lower), map(title), digit[c], categ[c], grapheme[c], line[c],
                 word[c], bidi[c] < 0 ? 18 : bidi[c]];
    const key = rec.join(',');
    let idx = rec_map.get(key);
    if (idx === undefined)
    {
        idx = rec_list.length;
        rec_list.push(rec);
        rec_map.set(key, idx);
    }
    rec_of[c] = idx;
}
if (rec_list.length > 0x8000) throw new Error('too many records for 15-bit page entries');

const page_list = [];
const index_page_list = [];
const index_page_map = new Map();
let nbr_uniform = 0;
for (let p = 0; p < NBR_PAGES; ++p)
{
    const page = rec_of.subarray(p * PAGE_LEN, (p + 1) * PAGE_LEN);
    if (page.every((r) => r === page[0]))
    {
        page_list.push(0x8000 | page[0]);
        ++nbr_uniform;
        continue;
    }
    const key = page.join(',');
    let idx = index_page_map.get(key);
    if (idx === undefined)
    {
        idx = index_page_list.length;
        index_page_list.push(Array.from(page));
        index_page_map.set(key, idx);
    }
    page_list.push(idx);
}

function rows(values, per_row)
{
    const out = [];
    for (let i = 0; i < values.length; i += per_row)
    {
        out.push('    ' + values.slice(i, i + per_row).join(', ') + ',');
    }
    return out.join('\n');
}

const hex = (v) => '0x' + v.toString(16).toUpperCase();
const text = `// Generated by tools/unicode/gen_char_data.mjs from the Unicode Character Database 5.1.0.
// Do not edit: run the generator again.
// ${nbr_assigned} assigned characters, ${rec_list.length} records, ${nbr_uniform} uniform pages, ${index_page_list.length} index pages.

#include "zel/txt/unicode/CharData.h"

namespace zel::txt::unicode
{

// Bit 15 set: the whole page uses record (entry & 0x7FFF); else the number of an index page.
const uint16_t CharData::_index_page_list[NBR_PAGES] = {
${rows(page_list.map(hex), 12)}
};

const int16_t CharData::_index_info_list[NBR_INDEX_PAGES * PAGE_LEN] = {
${index_page_list.map((pg, i) => `    // index page ${i}\n` + rows(pg, 16)).join('\n')}
};

// upper, lower, title, digit, category, reserved, grapheme, line, word, bidi
const CharData::Info CharData::_info_unique_list[NBR_INFO] = {
${rec_list.map((r) => `    {${hex(r[0])}, ${hex(r[1])}, ${hex(r[2])}, ${r[3]}, ${r[4]}, {0, 0}, ${r[5]}, ${r[6]}, ${r[7]}, ${r[8]}},`).join('\n')}
};

}  // namespace zel::txt::unicode
`;
// Through a temporary file beside the output, so a failed write leaves the old tables.
const tmp_path = `${out_path}.tmp${process.pid}`;
try
{
    writeFileSync(tmp_path, text, { flag: 'wx' });
    renameSync(tmp_path, out_path);
}
catch (e)
{
    rmSync(tmp_path, { force: true });
    console.error(`gen_char_data: cannot write ${out_path}: ${e.message}`);
    process.exit(1);
}
console.log(`${out_path}: ${nbr_assigned} assigned, ${rec_list.length} records, ` +
            `${nbr_uniform} uniform pages, ${index_page_list.length} index pages`);
