// The rules for the programs' page scripts: scripts run in the engine's pages, in the page's
// own world, before any of the page's own code.
const js = require('@eslint/js');

module.exports = [
  { ignores: ['build*/**'] },
  js.configs.recommended,
  {
    files: ['**/*.js'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'script',
      // What such a script finds in a window; nothing else is taken as given.
      globals: {
        window: 'readonly',
        document: 'readonly',
        AbstractRange: 'readonly',
        Attr: 'readonly',
        Document: 'readonly',
        DocumentFragment: 'readonly',
        Element: 'readonly',
        Event: 'readonly',
        EventTarget: 'readonly',
        HTMLButtonElement: 'readonly',
        HTMLFrameElement: 'readonly',
        HTMLIFrameElement: 'readonly',
        HTMLInputElement: 'readonly',
        HTMLSlotElement: 'readonly',
        HTMLTemplateElement: 'readonly',
        MutationObserver: 'readonly',
        MutationRecord: 'readonly',
        Node: 'readonly',
        NodeFilter: 'readonly',
        Range: 'readonly',
        ShadowRoot: 'readonly',
        SubmitEvent: 'readonly',
        NodeList: 'readonly',
        Text: 'readonly',
      },
    },
    rules: {
      'no-shadow': 'error',
      'no-unused-vars': ['error', { caughtErrors: 'none' }],
      'no-use-before-define': ['error', { functions: false, variables: false }],
      'prefer-const': 'error',
      'no-var': 'error',
      eqeqeq: 'error',
      'max-len': ['error', { code: 100 }],
    },
  },
  {
    files: ['**/eslint.config.js'],
    languageOptions: {
      sourceType: 'commonjs',
      globals: { require: 'readonly', module: 'writable' },
    },
    rules: { strict: 'off' },
  },
];
