// The input editor: the whole input file (query, empty line, tables), the language's keywords
// highlighted, Ctrl+Enter (Cmd+Enter) to run, and marks for the places diagnostics point at and
// for the call chosen in the tree.
import { EditorView, Decoration, keymap, lineNumbers, highlightActiveLine,
  highlightActiveLineGutter, drawSelection } from '@codemirror/view';
import { EditorState, StateEffect, StateField, Compartment, Prec } from '@codemirror/state';
import { StreamLanguage, syntaxHighlighting, bracketMatching } from '@codemirror/language';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { tagHighlighter, tags } from '@lezer/highlight';

// The highlighting as classes of the page's style sheet.
const highlighter = tagHighlighter([
  { tag: tags.keyword, class: 'rl-operator' },
  { tag: tags.operatorKeyword, class: 'rl-condition' },
  { tag: tags.bool, class: 'rl-truth' },
  { tag: tags.className, class: 'rl-table' },
  { tag: tags.propertyName, class: 'rl-column' },
  { tag: tags.typeName, class: 'rl-type' },
  { tag: tags.paren, class: 'rl-paren' },
  { tag: tags.separator, class: 'rl-comma' },
]);

// The input file's parts: the query (up to the first empty line), then blocks of a schema line
// "name(column type,...)", which may run over several lines up to one ending in ")", and rows.
// In the query a word is a keyword only when it is one exactly and "(" follows it directly, as
// relalg reads it.
function relalgLanguage(keywords) {
  const operators = new Set(keywords.operators);
  const conditions = new Set(keywords.conditions);
  const truths = new Set(keywords.truths);
  return StreamLanguage.define({
    name: 'relalg',
    startState: () => ({ part: 'query', schema: null }),
    copyState: (state) => ({ ...state }),
    blankLine(state) {
      state.part = 'blockStart';
      state.schema = null;
    },
    token(stream, state) {
      if (stream.sol() && state.part === 'blockStart') {
        state.part = 'schema';
        state.schema = 'name';
      }
      if (stream.sol() && state.part === 'schema' && state.schema === 'done') state.part = 'rows';
      if (stream.sol() && state.part === 'schema') {
        // The schema ends with the first line whose last character is ")".
        if (stream.string.endsWith(')')) state.schemaEndsHere = true;
      }
      const next = stream.peek();
      if (next === '(' || next === ')') {
        stream.next();
        if (state.part === 'schema') {
          if (next === '(' && state.schema === 'name') state.schema = 'column';
          if (next === ')' && stream.eol() && state.schemaEndsHere) {
            state.schema = 'done';
            state.schemaEndsHere = false;
          }
        }
        return 'paren';
      }
      if (next === ',') {
        stream.next();
        if (state.part === 'schema' && state.schema !== 'name') state.schema = 'column';
        return 'separator';
      }
      if (state.part === 'query') {
        if (stream.eatSpace()) return null;
        stream.eatWhile((c) => c !== '(' && c !== ')' && c !== ',');
        const word = stream.current();
        const call = stream.peek() === '(';
        if (call && operators.has(word)) return 'keyword';
        if (call && conditions.has(word)) return 'operatorKeyword';
        if (!call && truths.has(word)) return 'bool';
        return null;
      }
      if (state.part === 'schema') {
        if (state.schema === 'name') {
          stream.eatWhile((c) => c !== '(');
          return 'className';
        }
        if (state.schema === 'column') {
          if (stream.eatSpace()) return null;
          stream.eatWhile((c) => c !== ' ' && c !== ',' && c !== ')');
          state.schema = 'type';
          return 'propertyName';
        }
        stream.eatWhile((c) => c !== ',' && c !== ')');
        return 'typeName';
      }
      stream.eatWhile((c) => c !== ',');
      return null;
    },
  });
}

const setMarks = StateEffect.define();
const marks = StateField.define({
  create: () => Decoration.none,
  update(value, transaction) {
    value = value.map(transaction.changes);
    for (const effect of transaction.effects) if (effect.is(setMarks)) value = effect.value;
    return value;
  },
  provide: (field) => EditorView.decorations.from(field),
});

const theme = EditorView.theme({
  '&': { height: '100%' },
  '.cm-scroller': { fontFamily: 'var(--mono)', lineHeight: '1.45' },
});

// Makes the editor in `parent`. `onRun` is called for Ctrl+Enter, `onEdit` after each change
// the user makes.
export function createEditor(parent, { onRun, onEdit }) {
  const language = new Compartment();
  let settingText = false;
  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc: '',
      extensions: [
        lineNumbers(),
        highlightActiveLineGutter(),
        highlightActiveLine(),
        drawSelection(),
        history(),
        bracketMatching(),
        Prec.highest(keymap.of([{ key: 'Mod-Enter', run: () => { onRun(); return true; } }])),
        keymap.of([...defaultKeymap, ...historyKeymap]),
        language.of([]),
        syntaxHighlighting(highlighter),
        marks,
        theme,
        EditorView.lineWrapping,
        EditorView.updateListener.of((update) => {
          if (update.docChanged && !settingText) onEdit();
        }),
        EditorView.contentAttributes.of({ 'aria-label': 'Input file', spellcheck: 'false' }),
      ],
    }),
  });
  return {
    view,
    text: () => view.state.doc.toString(),
    setText(text) {
      settingText = true;
      view.dispatch({
        changes: { from: 0, to: view.state.doc.length, insert: text },
        effects: setMarks.of(Decoration.none),
      });
      settingText = false;
    },
    // {operators: [...], conditions: [...], truths: [...]}
    setKeywords(keywords) {
      view.dispatch({ effects: language.reconfigure(relalgLanguage(keywords)) });
    },
    // [{from, to, kind}] in editor positions; kind "error", "warning" or "call".
    mark(list) {
      const length = view.state.doc.length;
      const ranges = [];
      for (const { from, to, kind } of list) {
        let start = Math.max(0, Math.min(from, length));
        let end = Math.max(start, Math.min(to, length));
        if (end === start) {
          // A place at the end of a line or of the text: mark the character before it.
          if (start > 0) start -= 1;
          else if (end < length) end += 1;
        }
        if (end > start) ranges.push(Decoration.mark({ class: `rl-mark-${kind}` }).range(start, end));
      }
      view.dispatch({ effects: setMarks.of(Decoration.set(ranges, true)) });
    },
    reveal(position) {
      view.dispatch({ effects: EditorView.scrollIntoView(Math.min(position, view.state.doc.length), { y: 'center' }) });
    },
  };
}
