-- The local database of one workstation (Data/tavdb.db). The build makes an empty database from
-- this file, and brings an existing one up to it by adding what is missing (tables, columns);
-- rows are never dropped. Raise `schema_version` with every change.
--
-- Types: text columns compare and sort without regard to case (COLLATE NOCASE), as every
-- statement of the program expects; NUMERIC holds the amounts and day counts (whole or
-- fractional); dates and times are texts in the locale's forms and are compared through cdate().
-- `id` is an autonumber that is never reused, so "order by id desc" is newest first.

CREATE TABLE tav_meta (
  "key"   TEXT PRIMARY KEY,
  "value" TEXT
);
INSERT INTO tav_meta ("key", "value") VALUES ('schema_version', '3');

-- ---------------------------------------------------------------------------------------------
-- Staff directory

-- The company's departments.
CREATE TABLE T_department (
  ID   INTEGER PRIMARY KEY AUTOINCREMENT,
  NAME TEXT COLLATE NOCASE
);

-- One row per colleague: name, department and the dotted IPv4 address of the workstation.
CREATE TABLE T_user (
  ID         INTEGER PRIMARY KEY AUTOINCREMENT,
  NAME       TEXT COLLATE NOCASE,
  DEPARTMENT TEXT COLLATE NOCASE,
  IP         TEXT COLLATE NOCASE
);
CREATE INDEX T_user_IP ON T_user (IP);

-- ---------------------------------------------------------------------------------------------
-- Peer exchange

-- Short messages, received (kind '1') and sent (kind '2').
CREATE TABLE message (
  id      INTEGER PRIMARY KEY AUTOINCREMENT,
  name    TEXT COLLATE NOCASE,
  ip      TEXT COLLATE NOCASE,
  "time"  TEXT COLLATE NOCASE,
  content TEXT COLLATE NOCASE,
  kind    TEXT COLLATE NOCASE,
  state   TEXT COLLATE NOCASE
);

-- The hits of the last search for colleagues' shared resources.
CREATE TABLE netdoc (
  title     TEXT COLLATE NOCASE,
  length    TEXT COLLATE NOCASE,
  kind      TEXT COLLATE NOCASE,
  Author    TEXT COLLATE NOCASE,
  downcount INTEGER,
  ip        TEXT COLLATE NOCASE
);

-- Download tasks; the id also fixes the task's local port.
CREATE TABLE download (
  id       INTEGER PRIMARY KEY AUTOINCREMENT,
  filename TEXT COLLATE NOCASE,
  kind     TEXT COLLATE NOCASE,
  Author   TEXT COLLATE NOCASE,
  length   TEXT COLLATE NOCASE,
  ip       TEXT COLLATE NOCASE,
  curIndex INTEGER DEFAULT 0,
  filesize INTEGER DEFAULT 0,
  speed    NUMERIC DEFAULT 0,
  rate     NUMERIC DEFAULT 0,
  status   TEXT COLLATE NOCASE,
  -- the finished file's full path, once it has its final name
  savedpath TEXT
);

-- ---------------------------------------------------------------------------------------------
-- Company records. Every record table carries sendto (the addresses still to reach) and
-- sendstate; the approval types also checker, checked and the display state.

-- Work plans.
CREATE TABLE T_Plan (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  planname   TEXT COLLATE NOCASE,
  fromdate   TEXT COLLATE NOCASE,
  todate     TEXT COLLATE NOCASE,
  department TEXT COLLATE NOCASE,
  name       TEXT COLLATE NOCASE,
  content    TEXT COLLATE NOCASE,
  summarize  TEXT COLLATE NOCASE,
  MsgID      TEXT COLLATE NOCASE,
  sendto     TEXT COLLATE NOCASE,
  sendstate  TEXT COLLATE NOCASE
);

-- Work logs.
CREATE TABLE T_diary (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  "date"     TEXT COLLATE NOCASE,
  department TEXT COLLATE NOCASE,
  name       TEXT COLLATE NOCASE,
  content    TEXT COLLATE NOCASE,
  MsgID      TEXT COLLATE NOCASE,
  sendto     TEXT COLLATE NOCASE,
  sendstate  TEXT COLLATE NOCASE
);

-- Attendance days: check-in and check-out times, explanation and approval.
CREATE TABLE T_duty (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  "date"     TEXT COLLATE NOCASE,
  name       TEXT COLLATE NOCASE,
  department TEXT COLLATE NOCASE,
  intime     TEXT COLLATE NOCASE,
  outtime    TEXT COLLATE NOCASE,
  state      TEXT COLLATE NOCASE,
  reason     TEXT COLLATE NOCASE,
  checker    TEXT COLLATE NOCASE,
  checked    TEXT COLLATE NOCASE,
  MsgID      TEXT COLLATE NOCASE,
  Replyto    TEXT COLLATE NOCASE,
  sendto     TEXT COLLATE NOCASE,
  sendstate  TEXT COLLATE NOCASE
);

-- Overtime and leave applications.
CREATE TABLE T_leave (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  kind        TEXT COLLATE NOCASE,
  department  TEXT COLLATE NOCASE,
  name        TEXT COLLATE NOCASE,
  "date"      TEXT COLLATE NOCASE,
  days        NUMERIC,
  startdate   TEXT COLLATE NOCASE,
  enddate     TEXT COLLATE NOCASE,
  state       TEXT COLLATE NOCASE,
  checker     TEXT COLLATE NOCASE,
  checked     TEXT COLLATE NOCASE,
  description TEXT COLLATE NOCASE,
  MsgID       TEXT COLLATE NOCASE,
  Replyto     TEXT COLLATE NOCASE,
  sendto      TEXT COLLATE NOCASE,
  sendstate   TEXT COLLATE NOCASE
);

-- Business trips with their reports.
CREATE TABLE T_evection (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  department  TEXT COLLATE NOCASE,
  name        TEXT COLLATE NOCASE,
  "date"      TEXT COLLATE NOCASE,
  days        NUMERIC,
  state       TEXT COLLATE NOCASE,
  checker     TEXT COLLATE NOCASE,
  checked     TEXT COLLATE NOCASE,
  description TEXT COLLATE NOCASE,
  report      TEXT COLLATE NOCASE,
  MsgID       TEXT COLLATE NOCASE,
  Replyto     TEXT COLLATE NOCASE,
  sendto      TEXT COLLATE NOCASE,
  sendstate   TEXT COLLATE NOCASE
);

-- Reimbursement and loan applications.
CREATE TABLE T_expense (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  kind        TEXT COLLATE NOCASE,
  department  TEXT COLLATE NOCASE,
  name        TEXT COLLATE NOCASE,
  "date"      TEXT COLLATE NOCASE,
  money       NUMERIC,
  state       TEXT COLLATE NOCASE,
  checker     TEXT COLLATE NOCASE,
  checked     TEXT COLLATE NOCASE,
  description TEXT COLLATE NOCASE,
  MsgID       TEXT COLLATE NOCASE,
  Replyto     TEXT COLLATE NOCASE,
  sendto      TEXT COLLATE NOCASE,
  sendstate   TEXT COLLATE NOCASE
);

-- The asset register.
CREATE TABLE T_asset (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  "no"        TEXT COLLATE NOCASE,
  title       TEXT COLLATE NOCASE,
  department  TEXT COLLATE NOCASE,
  name        TEXT COLLATE NOCASE,
  state       TEXT COLLATE NOCASE,
  description TEXT COLLATE NOCASE,
  sendto      TEXT COLLATE NOCASE,
  sendstate   TEXT COLLATE NOCASE
);

-- Office-supply purchases.
CREATE TABLE T_things (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  "date"     TEXT COLLATE NOCASE,
  title      TEXT COLLATE NOCASE,
  department TEXT COLLATE NOCASE,
  name       TEXT COLLATE NOCASE,
  price      NUMERIC,
  "count"    NUMERIC,
  remain     NUMERIC,
  state      TEXT COLLATE NOCASE,
  sendto     TEXT COLLATE NOCASE,
  sendstate  TEXT COLLATE NOCASE
);

-- Office-supply requisitions.
CREATE TABLE T_use_things (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  "date"     TEXT COLLATE NOCASE,
  title      TEXT COLLATE NOCASE,
  department TEXT COLLATE NOCASE,
  name       TEXT COLLATE NOCASE,
  state      TEXT COLLATE NOCASE,
  msgid      TEXT COLLATE NOCASE,
  replyto    TEXT COLLATE NOCASE,
  sendto     TEXT COLLATE NOCASE,
  sendstate  TEXT COLLATE NOCASE
);

-- Meetings: date, organiser, invitees, participants, minutes and one attached file.
CREATE TABLE T_appoint (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  todate     TEXT COLLATE NOCASE,
  totime     TEXT COLLATE NOCASE,
  department TEXT COLLATE NOCASE,
  subject    TEXT COLLATE NOCASE,
  recorder   TEXT COLLATE NOCASE,
  members    TEXT COLLATE NOCASE,
  members2   TEXT COLLATE NOCASE,
  content    TEXT COLLATE NOCASE,
  "attach"   TEXT COLLATE NOCASE,
  sendto     TEXT COLLATE NOCASE,
  sendstate  TEXT COLLATE NOCASE
);

-- Documents sent for information or approval, with the file's local path.
CREATE TABLE T_doc (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  kind       TEXT COLLATE NOCASE,
  title      TEXT COLLATE NOCASE,
  department TEXT COLLATE NOCASE,
  name       TEXT COLLATE NOCASE,
  status     TEXT COLLATE NOCASE,
  checker    TEXT COLLATE NOCASE,
  checked    TEXT COLLATE NOCASE,
  "desc"     TEXT COLLATE NOCASE,
  filepath   TEXT COLLATE NOCASE,
  MsgID      TEXT COLLATE NOCASE,
  ReplyTo    TEXT COLLATE NOCASE,
  sendto     TEXT COLLATE NOCASE,
  sendstate  TEXT COLLATE NOCASE
);

-- Finance vouchers, one income or expense each.
CREATE TABLE T_finance (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  ondate     TEXT COLLATE NOCASE,
  kind       TEXT COLLATE NOCASE,
  title      TEXT COLLATE NOCASE,
  money      NUMERIC,
  status     TEXT COLLATE NOCASE,
  checker    TEXT COLLATE NOCASE,
  checked    TEXT COLLATE NOCASE,
  "desc"     TEXT COLLATE NOCASE,
  MsgID      TEXT COLLATE NOCASE,
  ReplyTo    TEXT COLLATE NOCASE,
  sendto     TEXT COLLATE NOCASE,
  sendstate  TEXT COLLATE NOCASE
);

-- Wage records.
CREATE TABLE T_pay (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  ondate     TEXT COLLATE NOCASE,
  Department TEXT COLLATE NOCASE,
  Name       TEXT COLLATE NOCASE,
  "NO"       TEXT COLLATE NOCASE,
  Account    TEXT COLLATE NOCASE,
  basic      NUMERIC,
  allowance  NUMERIC,
  overtime   NUMERIC,
  other      NUMERIC,
  revenue    NUMERIC,
  deduct1    NUMERIC,
  deduct2    NUMERIC,
  deduct3    NUMERIC,
  money      NUMERIC,
  status     TEXT COLLATE NOCASE,
  checker    TEXT COLLATE NOCASE,
  checked    TEXT COLLATE NOCASE,
  "desc"     TEXT COLLATE NOCASE,
  MsgID      TEXT COLLATE NOCASE,
  ReplyTo    TEXT COLLATE NOCASE,
  sendto     TEXT COLLATE NOCASE,
  sendstate  TEXT COLLATE NOCASE
);

-- Wage base data, one row per member of staff.
CREATE TABLE T_payInfo (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  "NO"       TEXT COLLATE NOCASE,
  Department TEXT COLLATE NOCASE,
  Name       TEXT COLLATE NOCASE,
  Account    TEXT COLLATE NOCASE,
  "Level"    TEXT COLLATE NOCASE,
  Basic      NUMERIC,
  Allowance  NUMERIC,
  Deduct     NUMERIC,
  "Desc"     TEXT COLLATE NOCASE
);

-- Staff files.
CREATE TABLE T_employee (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  indate     TEXT COLLATE NOCASE,
  "NO"       TEXT COLLATE NOCASE,
  department TEXT COLLATE NOCASE,
  position   TEXT COLLATE NOCASE,
  name       TEXT COLLATE NOCASE,
  birthday   TEXT COLLATE NOCASE,
  sex        TEXT COLLATE NOCASE,
  high       TEXT COLLATE NOCASE,
  weight     TEXT COLLATE NOCASE,
  homeplace  TEXT COLLATE NOCASE,
  cardid     TEXT COLLATE NOCASE,
  marry      TEXT COLLATE NOCASE,
  tel        TEXT COLLATE NOCASE,
  email      TEXT COLLATE NOCASE,
  address    TEXT COLLATE NOCASE,
  school     TEXT COLLATE NOCASE,
  outdate    TEXT COLLATE NOCASE,
  position1  TEXT COLLATE NOCASE,
  position2  TEXT COLLATE NOCASE,
  position3  TEXT COLLATE NOCASE,
  father     TEXT COLLATE NOCASE,
  mother     TEXT COLLATE NOCASE,
  tel2       TEXT COLLATE NOCASE,
  XL         TEXT COLLATE NOCASE,
  status     TEXT COLLATE NOCASE,
  checker    TEXT COLLATE NOCASE,
  checked    TEXT COLLATE NOCASE,
  "desc"     TEXT COLLATE NOCASE,
  photo      TEXT COLLATE NOCASE,
  "attach"   TEXT COLLATE NOCASE,
  MsgID      TEXT COLLATE NOCASE,
  replyto    TEXT COLLATE NOCASE,
  sendto     TEXT COLLATE NOCASE,
  sendstate  TEXT COLLATE NOCASE
);

-- Staff evaluations.
CREATE TABLE T_Examine (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  ondate     TEXT COLLATE NOCASE,
  "no"       TEXT COLLATE NOCASE,
  department TEXT COLLATE NOCASE,
  name       TEXT COLLATE NOCASE,
  title      TEXT COLLATE NOCASE,
  score      TEXT COLLATE NOCASE,
  status     TEXT COLLATE NOCASE,
  "desc"     TEXT COLLATE NOCASE,
  "attach"   TEXT COLLATE NOCASE,
  MsgID      TEXT COLLATE NOCASE,
  ReplyTo    TEXT COLLATE NOCASE,
  sendto     TEXT COLLATE NOCASE,
  sendstate  TEXT COLLATE NOCASE
);

-- ---------------------------------------------------------------------------------------------
-- Personal desk (never leaves the workstation)

-- Personal plans.
CREATE TABLE plan (
  NAME     TEXT COLLATE NOCASE,
  FROMDATE TEXT COLLATE NOCASE,
  TODATE   TEXT COLLATE NOCASE,
  AUTHOR   TEXT COLLATE NOCASE,
  CONTENT  TEXT COLLATE NOCASE
);

-- Memos. No dialog writes the date, so a new memo takes today's.
CREATE TABLE workMemo (
  TITLE   TEXT COLLATE NOCASE,
  CONTENT TEXT COLLATE NOCASE,
  "DATE"  TEXT COLLATE NOCASE DEFAULT (date('now', 'localtime'))
);

-- The mood diary. No dialog writes the writing time, so a new entry takes the current time.
CREATE TABLE diary (
  "DATE"  TEXT COLLATE NOCASE,
  "TIME"  TEXT COLLATE NOCASE DEFAULT (time('now', 'localtime')),
  WEATHER TEXT COLLATE NOCASE,
  HEART   TEXT COLLATE NOCASE,
  CONTENT TEXT COLLATE NOCASE
);

-- Timed reminders.
CREATE TABLE awake (
  "DATE"  TEXT COLLATE NOCASE,
  "TIME"  TEXT COLLATE NOCASE,
  KIND    TEXT COLLATE NOCASE,
  CONTENT TEXT COLLATE NOCASE,
  ENABLE  BOOLEAN DEFAULT 0
);

-- Appointments with contacts.
CREATE TABLE appointment (
  LINKMAN TEXT COLLATE NOCASE,
  ADATE   TEXT COLLATE NOCASE,
  "TIME"  TEXT COLLATE NOCASE,
  PLACE   TEXT COLLATE NOCASE,
  CONTENT TEXT COLLATE NOCASE,
  ENABLE  BOOLEAN DEFAULT 0
);

-- The personal address book of outside contacts.
CREATE TABLE linkman (
  NAME     TEXT COLLATE NOCASE,
  NAME2    TEXT COLLATE NOCASE,
  KIND     TEXT COLLATE NOCASE,
  TEL      TEXT COLLATE NOCASE,
  MOBILE   TEXT COLLATE NOCASE,
  QQ       TEXT COLLATE NOCASE,
  EMAIL    TEXT COLLATE NOCASE,
  ADDR     TEXT COLLATE NOCASE,
  COMPANY  TEXT COLLATE NOCASE,
  FAX      TEXT COLLATE NOCASE,
  JOB      TEXT COLLATE NOCASE,
  POSITION TEXT COLLATE NOCASE,
  URL      TEXT COLLATE NOCASE,
  SEX      TEXT COLLATE NOCASE,
  BIRTHDAY TEXT COLLATE NOCASE,
  MARRIAGE TEXT COLLATE NOCASE,
  FAV      TEXT COLLATE NOCASE,
  MEMO     TEXT COLLATE NOCASE
);

-- Collected web links.
CREATE TABLE links (
  NAME TEXT COLLATE NOCASE,
  LINK TEXT COLLATE NOCASE,
  KIND TEXT COLLATE NOCASE
);

-- The resource library: catalogued local files, some shared with colleagues.
CREATE TABLE doc (
  fname     TEXT COLLATE NOCASE,
  path      TEXT COLLATE NOCASE,
  kind      TEXT COLLATE NOCASE,
  title     TEXT COLLATE NOCASE,
  share     TEXT COLLATE NOCASE,
  downcount INTEGER DEFAULT 0
);

-- ---------------------------------------------------------------------------------------------
-- Mail

-- Mails of every folder: kind '0' inbox, '1' outbox, '2' sent, '3' draft. A received mail takes
-- its folder and its unread flag from the defaults.
CREATE TABLE mail (
  kind     TEXT COLLATE NOCASE DEFAULT '0',
  "from"   TEXT COLLATE NOCASE,
  "to"     TEXT COLLATE NOCASE,
  cc       TEXT COLLATE NOCASE,
  subject  TEXT COLLATE NOCASE,
  content  TEXT COLLATE NOCASE,
  "date"   TEXT COLLATE NOCASE,
  size     INTEGER,
  "attach" TEXT COLLATE NOCASE,
  ReadFlag TEXT COLLATE NOCASE DEFAULT 'New'
);

-- Message-IDs of the mails already stored, so that a mail kept on the server is stored once.
-- Message-IDs are compared exactly, case included.
CREATE TABLE mailid (
  msgid TEXT
);

-- ---------------------------------------------------------------------------------------------
-- Look-ups of every arrival (the receivers' keys) and of the send and counter runs (sendstate).

CREATE INDEX T_Plan_MsgID ON T_Plan (MsgID);
CREATE INDEX T_diary_MsgID ON T_diary (MsgID);
CREATE INDEX T_duty_MsgID ON T_duty (MsgID);
CREATE INDEX T_leave_MsgID ON T_leave (MsgID);
CREATE INDEX T_evection_MsgID ON T_evection (MsgID);
CREATE INDEX T_expense_MsgID ON T_expense (MsgID);
CREATE INDEX T_doc_MsgID ON T_doc (MsgID);
CREATE INDEX T_finance_MsgID ON T_finance (MsgID);
CREATE INDEX T_pay_MsgID ON T_pay (MsgID);
CREATE INDEX T_employee_MsgID ON T_employee (MsgID);
CREATE INDEX T_Examine_MsgID ON T_Examine (MsgID);
CREATE INDEX T_use_things_msgid ON T_use_things (msgid);
CREATE INDEX T_asset_title ON T_asset (title, "no");
CREATE INDEX T_things_title ON T_things (title, "date");
CREATE INDEX T_appoint_subject ON T_appoint (subject, todate);
CREATE INDEX T_Plan_sendstate ON T_Plan (sendstate);
CREATE INDEX T_diary_sendstate ON T_diary (sendstate);
CREATE INDEX T_duty_sendstate ON T_duty (sendstate);
CREATE INDEX T_leave_sendstate ON T_leave (sendstate);
CREATE INDEX T_evection_sendstate ON T_evection (sendstate);
CREATE INDEX T_expense_sendstate ON T_expense (sendstate);
CREATE INDEX T_doc_sendstate ON T_doc (sendstate);
CREATE INDEX T_finance_sendstate ON T_finance (sendstate);
CREATE INDEX T_pay_sendstate ON T_pay (sendstate);
CREATE INDEX T_employee_sendstate ON T_employee (sendstate);
CREATE INDEX T_Examine_sendstate ON T_Examine (sendstate);
CREATE INDEX T_asset_sendstate ON T_asset (sendstate);
CREATE INDEX T_things_sendstate ON T_things (sendstate);
CREATE INDEX T_use_things_sendstate ON T_use_things (sendstate);
CREATE INDEX T_appoint_sendstate ON T_appoint (sendstate);
CREATE INDEX mail_kind ON mail (kind);
CREATE INDEX mailid_msgid ON mailid (msgid);

-- A receiver finds its copy of an arrival by every column of the type's key at once (version 3).
-- Without them the planner, which has no statistics, may take the index of a page's name column
-- for the look-up and read every row of that applicant for each arrival.
CREATE INDEX T_Plan_MsgID_name ON T_Plan (MsgID, name, department);
CREATE INDEX T_diary_MsgID_name ON T_diary (MsgID, name);
CREATE INDEX T_duty_MsgID_name ON T_duty (MsgID, name);
CREATE INDEX T_leave_MsgID_name ON T_leave (MsgID, name);
CREATE INDEX T_evection_MsgID_name ON T_evection (MsgID, name);
CREATE INDEX T_expense_MsgID_name ON T_expense (MsgID, name);
CREATE INDEX T_doc_MsgID_name ON T_doc (MsgID, name);
CREATE INDEX T_use_things_msgid_title ON T_use_things (msgid, title);

-- ---------------------------------------------------------------------------------------------
-- The orders and filters of the pages, so that a page's first rows, its count and a click on a
-- column title read an index instead of every row (version 2). The long free texts (content,
-- description) have none: a sort by them is rare and an index would hold the text twice.

-- The mail page: a folder (kind) in the order of a column of its grids.
CREATE INDEX mail_kind_date ON mail (kind, "date");
CREATE INDEX mail_kind_subject ON mail (kind, subject);
CREATE INDEX mail_kind_from ON mail (kind, "from");
CREATE INDEX mail_kind_to ON mail (kind, "to");
CREATE INDEX mail_kind_size ON mail (kind, size);
CREATE INDEX mail_kind_ReadFlag ON mail (kind, ReadFlag);

-- The short message page: received or sent, in the order of a column.
CREATE INDEX message_kind ON message (kind);
CREATE INDEX message_kind_time ON message (kind, "time");
CREATE INDEX message_kind_name ON message (kind, name);
CREATE INDEX message_kind_state ON message (kind, state);

-- The record pages: each column whose title sorts the grid.
CREATE INDEX T_appoint_todate ON T_appoint (todate);
CREATE INDEX T_appoint_totime ON T_appoint (totime);
CREATE INDEX T_appoint_department ON T_appoint (department);
CREATE INDEX T_appoint_recorder ON T_appoint (recorder);
CREATE INDEX T_asset_no ON T_asset ("no");
CREATE INDEX T_asset_department ON T_asset (department);
CREATE INDEX T_asset_name ON T_asset (name);
CREATE INDEX T_asset_state ON T_asset (state);
CREATE INDEX T_doc_department ON T_doc (department);
CREATE INDEX T_doc_name ON T_doc (name);
CREATE INDEX T_doc_title ON T_doc (title);
CREATE INDEX T_doc_kind ON T_doc ("kind");
CREATE INDEX T_doc_checked ON T_doc (checked);
CREATE INDEX T_doc_status ON T_doc (status);
CREATE INDEX T_duty_date ON T_duty ("date");
CREATE INDEX T_duty_name ON T_duty (name);
CREATE INDEX T_duty_department ON T_duty (department);
CREATE INDEX T_duty_intime ON T_duty (intime);
CREATE INDEX T_duty_outtime ON T_duty (outtime);
CREATE INDEX T_duty_state ON T_duty (state);
CREATE INDEX T_duty_checked ON T_duty (checked);
CREATE INDEX T_evection_department ON T_evection (department);
CREATE INDEX T_evection_name ON T_evection (name);
CREATE INDEX T_evection_date ON T_evection ("date");
CREATE INDEX T_evection_days ON T_evection (days);
CREATE INDEX T_evection_checked ON T_evection (checked);
CREATE INDEX T_evection_state ON T_evection (state);
CREATE INDEX T_expense_department ON T_expense (department);
CREATE INDEX T_expense_name ON T_expense (name);
CREATE INDEX T_expense_date ON T_expense ("date");
CREATE INDEX T_expense_kind ON T_expense ("kind");
CREATE INDEX T_expense_money ON T_expense (money);
CREATE INDEX T_expense_checked ON T_expense (checked);
CREATE INDEX T_expense_state ON T_expense (state);
CREATE INDEX T_finance_ondate ON T_finance (ondate);
CREATE INDEX T_finance_title ON T_finance (title);
CREATE INDEX T_finance_money ON T_finance (money);
CREATE INDEX T_leave_department ON T_leave (department);
CREATE INDEX T_leave_name ON T_leave (name);
CREATE INDEX T_leave_kind ON T_leave ("kind");
CREATE INDEX T_leave_date ON T_leave ("date");
CREATE INDEX T_leave_startdate ON T_leave (startdate);
CREATE INDEX T_leave_enddate ON T_leave (enddate);
CREATE INDEX T_leave_days ON T_leave (days);
CREATE INDEX T_leave_checked ON T_leave (checked);
CREATE INDEX T_leave_state ON T_leave (state);
CREATE INDEX T_employee_indate ON T_employee (indate);
CREATE INDEX T_employee_name ON T_employee (name);
CREATE INDEX T_Examine_ondate ON T_Examine (ondate);
CREATE INDEX T_Examine_no ON T_Examine ("no");
CREATE INDEX T_Examine_department ON T_Examine (department);
CREATE INDEX T_Examine_name ON T_Examine (name);
CREATE INDEX T_Examine_title ON T_Examine (title);
CREATE INDEX T_Examine_score ON T_Examine (score);
CREATE INDEX T_Examine_status ON T_Examine (status);
CREATE INDEX T_pay_ondate ON T_pay (ondate);
CREATE INDEX T_pay_Name ON T_pay (Name);
CREATE INDEX T_pay_money ON T_pay (money);
CREATE INDEX T_payInfo_NO ON T_payInfo ("NO");
CREATE INDEX T_payInfo_Name ON T_payInfo (Name);
CREATE INDEX T_use_things_date ON T_use_things ("date");
CREATE INDEX T_use_things_department ON T_use_things (department);
CREATE INDEX T_use_things_name ON T_use_things (name);
CREATE INDEX T_use_things_title ON T_use_things (title);
CREATE INDEX T_use_things_state ON T_use_things (state);
CREATE INDEX T_things_date ON T_things ("date");
CREATE INDEX T_things_department ON T_things (department);
CREATE INDEX T_things_name ON T_things (name);
CREATE INDEX T_things_price ON T_things (price);
CREATE INDEX T_things_count ON T_things ("count");
CREATE INDEX T_things_remain ON T_things (remain);
CREATE INDEX T_things_state ON T_things (state);
CREATE INDEX T_diary_date ON T_diary ("date");
CREATE INDEX T_diary_department ON T_diary (department);
CREATE INDEX T_diary_name ON T_diary (name);
CREATE INDEX T_Plan_planname ON T_Plan (planname);
CREATE INDEX T_Plan_fromdate ON T_Plan (fromdate);
CREATE INDEX T_Plan_todate ON T_Plan (todate);
CREATE INDEX T_Plan_department ON T_Plan (department);
CREATE INDEX T_Plan_name ON T_Plan (name);
